#!/usr/bin/env bash
# The 1080p60 video path of make video on a short run: Space cuts both
# intros and the first slot, so the static is on screen after about four
# seconds, and Escape ends the run at six. The same checks as make video:
# streams, frame count, a frame against the capture's PNG scaled pixel-sharp,
# the sound's onsets against the capture's WAV.
set -u
build=${1:?build dir}
source=${QUILLMOOR_SOURCE:?source dir}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/quillmoor-capture" --keys space@500,space@1500,space@2500,escape@6000 --video-size 1920x1080 \
  --video "$work/video.mp4" --audio "$work/show.wav" --frames-csv "$work/frames.csv" --png-at 11000 \
  --out "$work/png" || { echo "video: the capture failed"; exit 1; }
[ -s "$work/png/show-11000.png" ] || { echo "video: no frame at show time 11000"; exit 1; }
"$source/tools/release/video_check.sh" "$work/video.mp4" "$work"
