#!/usr/bin/env bash
# The show on native Wayland with no GPU: Debian's weston (its X11 backend
# in an Xvfb, since the headless backend gives SDL no seat), an 800 x 600
# output at scale 1 and at scale 2 (1600 x 1200 device pixels). The show must
# open full screen on the CPU scaler's path, draw the disk intro at the
# output's device pixels (at scale 2 not drawn at 800 x 600 and doubled by
# weston, which would blur it), take Space and Escape through the
# compositor, and exit 0.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name=wayland
here=$(cd "$(dirname "$0")" && pwd)
. "$here/helpers.bash"
. "$here/video_frame.bash"
command -v weston >/dev/null || { note "SKIPPED: no weston (make test installs it)"; exit 77; }
work=$(mktemp -d)
chmod 700 "$work"
# stop_weston, not a bare kill: with no weston left, "kill 0" would end the
# whole process group, the test runner with it.
trap '[ -n "${weston:-}" ] && stop_weston; stop_x_server; rm -rf "$work"' EXIT
start_x_server 1920x1440

# $1 scale: weston with an 800 x 600 output at that scale; sets weston (its
# pid) and output (its window on the X server).
start_weston() {
  XDG_RUNTIME_DIR=$work weston --backend=x11-backend.so --socket=quillmoor-wl --width=800 --height=600 \
    --scale="$1" --idle-time=0 >"$work/weston.log" 2>&1 &
  weston=$!
  for _ in $(seq 100); do [ -S "$work/quillmoor-wl" ] && break; sleep 0.1; done
  output=""
  for _ in $(seq 50); do
    output=$(xwininfo -root -tree 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}')
    [ -n "$output" ] && break
    sleep 0.1
  done
}

stop_weston() {
  if [ -n "${weston:-}" ]; then
    kill "$weston" 2>/dev/null
    wait "$weston" 2>/dev/null
  fi
  weston=""
}

# $1 scale, $2 the output's size in device pixels.
on_weston() {
  local scale=$1 pixels=$2 shot="$work/weston-$1.png" pid status ended drawn differing renderer
  start_weston "$scale"
  check "scale $scale: weston runs, its output a window on the X server" \
    '[ -S "$work/quillmoor-wl" ] && [ -n "$output" ]'
  check "scale $scale: weston's output is $pixels device pixels" \
    '[ "$(xwininfo -id "$output" | awk "/Width:/{w=\$2} /Height:/{h=\$2} END{print w \"x\" h}")" = "$pixels" ]'
  XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=quillmoor-wl SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/dev/null "$bin" --stats >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
  # The disk intro's still picture, once it shows; the show is stopped while
  # the screenshot is taken, so a busy machine still sees that frame.
  for _ in $(seq 100); do
    import -window "$output" "$shot" 2>/dev/null
    [ "$(convert "$shot" -format '%[fx:mean > 0.05]' info: 2>/dev/null)" = 1 ] && break
    sleep 0.1
  done
  sleep 1
  kill -STOP $pid
  sleep 0.3
  import -window "$output" "$shot" 2>/dev/null
  kill -CONT $pid
  [ -n "${QUILLMOOR_SHOT_DIR:-}" ] && cp "$shot" "$QUILLMOOR_SHOT_DIR/"
  check "scale $scale: the show opens on Wayland and runs" 'kill -0 $pid 2>/dev/null'
  drawn=$(convert "$shot" -format '%[fx:mean]' info: 2>/dev/null)
  check "scale $scale: the disk intro is drawn into weston's output (mean ${drawn:-none})" \
    'awk "BEGIN{exit !(${drawn:-0} > 0.05)}"'
  # The scaler's own picture at the output's device pixels, byte for byte:
  # drawn at the logical size and doubled, nearly every pixel would differ.
  video_frame "$build" "$work" "$pixels"
  differing=$(compare -metric AE "$shot" "$work/video-$pixels.png" null: 2>&1)
  check "scale $scale: the scaler's $pixels picture, byte for byte ($differing pixels differ)" \
    '[ "$differing" = 0 ]'
  # Keys go to weston's window as a viewer's would (XTEST), and on to the show.
  xdotool windowfocus "$output" 2>/dev/null
  xdotool key space 2>/dev/null
  sleep 2
  check "scale $scale: still running after Space" 'kill -0 $pid 2>/dev/null'
  end_with_escape $pid
  check "scale $scale: Escape ends it with status 0 (got $status)" '[ $ended = yes ] && [ $status -eq 0 ]'
  check "scale $scale: it never said it could not open" '! grep -q "^Error" "$work/err.txt"'
  renderer=$(sed -n 's/^renderer=//p' "$work/out.txt")
  check "scale $scale: the CPU scaler's path, or a real GPU (${renderer:-none})" \
    '[ -n "$renderer" ] && ! [[ $renderer =~ ^gpu/.*(llvmpipe|softpipe) ]]'
  [ $fail = 0 ] || cat "$work/err.txt" "$work/weston.log"
  stop_weston
}

on_weston 1 800x600
on_weston 2 1600x1200
exit $fail
