#!/usr/bin/env bash
# Checks a 1080p60 video of quillmoor-capture against the same run's own
# outputs in DIR (frames.csv, show.wav, png/show-T.png):
#   - 1920 x 1080, 60 fps, H.264 High yuv420p, AAC, one frame per captured frame;
#   - each show-T.png, scaled the desktop's way (nearest x3, one bilinear
#     step down to 1440 x 1080, black bars), matches the video's frame of that time
#     with a PSNR of at least 35 dB;
#   - every sharp sound onset of the WAV is in the video's sound within one
#     frame (1/60 s).
#
#   tools/release/video_check.sh VIDEO DIR
set -u
video=$1
dir=$2
check_name="video check"
. "$(dirname "$0")/../../tests/desktop/helpers.bash"
probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$video" | head -n 1; }

# 1. The streams.
check "1920x1080 ($(probe v:0 stream=width)x$(probe v:0 stream=height))" \
  '[ "$(probe v:0 stream=width)x$(probe v:0 stream=height)" = 1920x1080 ]'
check "60 fps ($(probe v:0 stream=r_frame_rate))" '[ "$(probe v:0 stream=r_frame_rate)" = 60/1 ]'
check "H.264 High yuv420p ($(probe v:0 stream=codec_name) $(probe v:0 stream=profile) $(probe v:0 stream=pix_fmt))" \
  '[ "$(probe v:0 stream=codec_name)/$(probe v:0 stream=profile)/$(probe v:0 stream=pix_fmt)" = h264/High/yuv420p ]'
check "AAC sound ($(probe a:0 stream=codec_name))" '[ "$(probe a:0 stream=codec_name)" = aac ]'
frames=$(( $(wc -l < "$dir/frames.csv") - 1 ))
check "one video frame per captured frame ($(probe v:0 stream=nb_frames) of $frames)" \
  '[ "$(probe v:0 stream=nb_frames)" = "$frames" ]'
check "sound and picture start together ($(probe v:0 stream=start_time), $(probe a:0 stream=start_time))" \
  'awk -v v="$(probe v:0 stream=start_time)" -v a="$(probe a:0 stream=start_time)" "BEGIN{d=v-a; exit !(d < 1/60 && d > -1/60)}"'

# 2. Pictures: the frame logged for show time T is frame N of the video.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for png in "$dir"/png/show-*.png; do
  [ -e "$png" ] || continue
  t=$(basename "$png" .png)
  t=${t#show-}
  n=$(awk -F, -v t="$t" '$3 == "show" && $4 >= t { print $1; exit }' "$dir/frames.csv")
  convert "$png" -filter point -resize 1920x1440 -interpolate bilinear -interpolative-resize 1440x1080 \
    -background black -gravity center -extent 1920x1080 "$tmp/ref.png"
  # Seeking half a frame early lands on frame N itself.
  ffmpeg -v error -ss "$(awk -v n="$n" 'BEGIN{printf "%.4f", (n - 0.5) / 60}')" -i "$video" -frames:v 1 \
    -vf "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgb24" \
    -y "$tmp/frame.png"
  [ -n "${QUILLMOOR_SHOT_DIR:-}" ] && cp "$tmp/frame.png" "$QUILLMOOR_SHOT_DIR/video-$t.png"
  psnr=$(compare -metric PSNR "$tmp/ref.png" "$tmp/frame.png" null: 2>&1)
  check "show time $t (frame $n) matches its PNG scaled pixel-sharp: PSNR $psnr dB" \
    'awk -v p="$psnr" "BEGIN{exit !(p == \"inf\" || p + 0 >= 35)}"'
done

# 3. Sound: onsets (a 2 ms peak jumping far above the last 100 ms) of both,
# timed from the start of the picture (first_pts=0 keeps a late sound start).
onsets() {
  ffmpeg -v error -i "$1" -vn -af aresample=async=1:first_pts=0 -ac 1 -ar 8000 -f s16le - | od -An -v -t d2 -w2 | awk '
    { a = $1 < 0 ? -$1 : $1; if (a > peak) peak = a }
    NR % 16 == 0 {
      ms = NR / 8
      if (peak > 3000 && peak > 6 * bg + 500 && ms - last > 150) { print ms; last = ms }
      bg = bg * 0.98 + peak * 0.02
      peak = 0
    }'
}
onsets "$dir/show.wav" > "$tmp/wav.txt"
onsets "$video" > "$tmp/video.txt"
hits=$(wc -l < "$tmp/wav.txt")
check "the WAV has sound onsets to compare ($hits)" '[ "$hits" -gt 0 ]'
late=$(awk 'NR == FNR { v[NR] = $1; nv = NR; next }
  { best = 1e9; for (i = 1; i <= nv; i++) { d = v[i] - $1; if (d < 0) d = -d; if (d < best) best = d }
    if (best > 1000 / 60) printf "%s(%+.0f) ", $1, best }' "$tmp/video.txt" "$tmp/wav.txt")
check "every onset of the WAV is in the video within one frame ${late:+(off: $late)}" '[ -z "$late" ]'
exit $fail
