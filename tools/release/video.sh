#!/usr/bin/env bash
# The whole show as a video for a video site: 1920 x 1080, 60 fps, the
# picture pixel-sharp and 4:3 with black bars, checked against the same
# run's PNGs and WAV before it is put into DIST.
#
#   tools/release/video.sh BUILD WORK DIST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
work=$2
dist=$3
version=$(head -n 1 "$here/../../VERSION")
out=$dist/quillmoor-$version-1080p60.mp4
rm -rf "$work"
mkdir -p "$work" "$dist"
# Show times of the frames checked: the static, the scroller text, the credits.
start=$(date +%s)
"$build/quillmoor-capture" --video-size 1920x1080 --video "$work/video.mp4" --audio "$work/show.wav" \
  --frames-csv "$work/frames.csv" --png-at 15000,40000,188000 --out "$work/png"
seconds=$(( $(date +%s) - start ))
"$here/video_check.sh" "$work/video.mp4" "$work"
mv "$work/video.mp4" "$out"
echo "video: $out ($(stat -c %s "$out") bytes, captured and encoded in $seconds s)"
