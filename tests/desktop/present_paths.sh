#!/usr/bin/env bash
# The two present paths draw the same picture. The disk intro shows one still
# picture for seconds, so a screenshot of each path at 1920 x 1080 and at
# 1280 x 1024 under Xvfb (with a window manager) can be compared pixel by
# pixel. At 1280 x 1024 the picture is an exact 2x copy: every pixel agrees.
# At 1004 x 800 the 4:3 area is 1004 x 753, an odd height, smoothed from 1x.
# At 1920 x 1080 the 2x picture is smoothed to 1440 x 1080; where a screen
# pixel blends two picture pixels the paths may round differently (the GPU
# filters once in two dimensions, the CPU in two passes, both to 1/256), so
# there they may differ by one level, nowhere by more.
# The capture's video is scaled by the software path's own scaler: its
# picture, as handed to ffmpeg, equals that screenshot byte for byte. On a
# 16-bit or a 30-bit screen the software path is still chosen, and shows the
# picture.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
work=$(mktemp -d)
check_name="present paths"
. "$(dirname "$0")/helpers.bash"
. "$(dirname "$0")/video_frame.bash"
trap 'stop_x_server; rm -rf "$work"' EXIT

"$build/quillmoor-capture" --dump-assets "$work/assets" >/dev/null
floppy="$work/assets/FloppyPicture.png"

# True when screenshot $1 (picture area $2, e.g. 1440x1080+240+0) shows the
# floppy picture: compared small, so scaling and rounding do not count.
is_floppy() {
  local rmse
  rmse=$(convert "$1" -crop "$2" +repage -resize 80x60! \( "$floppy" -resize 80x60! \) \
    -metric RMSE -compare -format '%[distortion]' info: 2>/dev/null)
  awk -v r="$rmse" 'BEGIN{exit !(r != "" && r < 0.05)}'
}

# $1 path, $2 output, $3 picture area: a screenshot of the disk intro's still
# picture. The program is stopped (SIGSTOP) as soon as a picture shows, so a
# slow screenshot on a busy machine still sees that frame; tried again if
# the intro was already over.
shoot() {
  local try pid win
  for try in 1 2 3; do
    QUILLMOOR_PRESENT=$1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" --stats >"$work/stats-$1.txt" 2>/dev/null &
    pid=$!
    win=$(find_window 20)
    for _ in $(seq 200); do
      import -window root "$2"
      [ "$(convert "$2" -format '%[fx:maxima > 0]' info:)" = 1 ] && break
    done
    kill -STOP $pid
    sleep 0.3
    import -window root "$2"
    kill -CONT $pid
    [ -n "$win" ] && xdotool key Escape
    wait_gone $pid 5
    kill $pid 2>/dev/null
    wait $pid
    is_floppy "$2" "$3" && return 0
  done
  return 1
}

for size in 1920x1080 1280x1024 1004x800; do
  start_x_server "$size"
  w=${size%x*} h=${size#*x}
  sw=$(( h * 4 / 3 < w ? h * 4 / 3 : w )); sh=$(( sw * 3 / 4 ))
  area="${sw}x${sh}+$(( (w - sw) / 2 ))+$(( (h - sh) / 2 ))"
  for path in gpu software; do
    check "$size $path: a screenshot of the disk intro" 'shoot "$path" "$work/$size-$path.png" "$area"'
    [ -n "${QUILLMOOR_SHOT_DIR:-}" ] && cp "$work/$size-$path.png" "$QUILLMOOR_SHOT_DIR/"
    check "$size $path: stats name the $path path" "grep -q '^renderer=$path/' '$work/stats-$path.txt'"
  done
  stop_x_server
  a="$work/$size-gpu.png" b="$work/$size-software.png"
  mean=$(convert "$b" -colorspace gray -format '%[fx:mean]' info:)
  check "$size: the software path shows a picture (mean $mean)" 'awk "BEGIN{exit !($mean > 0.05)}"'
  differing=$(compare -metric AE "$a" "$b" null: 2>&1)
  largest=$(convert "$a" "$b" -compose difference -composite -separate -evaluate-sequence max -format '%[fx:round(maxima * 255)]' info:)
  note "$size: $differing pixels differ, by at most $largest levels"
  check "$size: no pixel differs by more than one level" '[ "$largest" -le 1 ]'
  check "$size: the capture's video frame of the disk intro" 'video_frame "$build" "$work" "$size"'
  video_differing=$(compare -metric AE "$b" "$work/video-$size.png" null: 2>&1)
  check "$size: the video's picture is the software path's, byte for byte ($video_differing pixels differ)" \
    '[ "$video_differing" = 0 ]'
  if [ "$size" = 1280x1024 ]; then
    check "$size: an exact 2x picture, the same on both paths" '[ "$differing" = 0 ]'
  fi
  # 4:3 in the middle: the bars beside (1920) or above and below (1280) stay black.
  bars=$(convert "$b" -fill black -draw "rectangle $(( (w - sw) / 2 )),$(( (h - sh) / 2 )) $(( (w + sw) / 2 - 1 )),$(( (h + sh) / 2 - 1 ))" -format '%[fx:maxima]' info:)
  check "$size: outside the ${sw}x${sh} picture all is black" '[ "$bars" = 0 ]'
  edge=$(convert "$b" -crop "1x${sh}+$(( (w - sw) / 2 ))+$(( (h - sh) / 2 ))" -format '%[fx:maxima]' info:)
  check "$size: the picture reaches its left edge" 'awk "BEGIN{exit !($edge > 0)}"'
done
# Screens of other depths: the scaler's 32-bit words are converted once per
# frame, so llvmpipe's renderer is left as on a 24-bit screen (SDL makes no
# surface for 30 bits: the scaler's output goes through a texture copied
# 1:1). $1 the depth, $2 the most levels a channel may differ by from the
# 24-bit picture.
other_depth() {
  local depth=$1 most=$2 shot="$work/$1bit.png"
  start_x_server 1280x1024 "$depth"
  check "$depth-bit: a screenshot of the disk intro" 'shoot "" "$shot" 1280x960+0+32'
  [ -n "${QUILLMOOR_SHOT_DIR:-}" ] && cp "$shot" "$QUILLMOOR_SHOT_DIR/"
  stop_x_server
  largest=$(convert "$work/1280x1024-software.png" "$shot" -compose difference -composite -separate \
    -evaluate-sequence max -format '%[fx:round(maxima * 255)]' info:)
  check "$depth-bit: the 24-bit picture in $depth bits (channels differ by at most $largest levels)" \
    '[ "$largest" -le "$most" ]'
  check "$depth-bit: the software path is taken, or a real GPU ($(grep ^renderer= "$work/stats-.txt"))" \
    '! grep -q "^renderer=gpu/.*llvmpipe" "$work/stats-.txt"'
}
# 5 or 6 bits a channel: within 8 levels (red and blue swapped, or a channel
# misplaced, is far more).
other_depth 16 8
# 10 bits a channel, each byte's top bits repeated below it so white stays
# white: the same picture within a level.
other_depth 30 1
exit $fail
