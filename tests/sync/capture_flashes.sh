#!/usr/bin/env bash
# The capture's picture and sound meet at every white flash: for each of the
# seven flash cues, the first frame of the flash and the music's hit in the
# capture's sound lie within one frame of each other. Frame N of the frame
# log is shown at N / fps in the video, sample S of the sound at S / 44100.
set -u
build=${1:?build dir}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
fps=60
# cue (ms) and the flash slot that starts there
cues="9300:1 23700:4 27600:6 53900:8 97500:13 163300:16 183000:18"

"$build/quillmoor-capture" --fps $fps --frames-csv "$work/frames.csv" --audio "$work/show.wav" >/dev/null 2>&1 \
  || { echo "capture_flashes: the capture failed"; exit 1; }

# Mean square of 1 ms chunks of the mono mix, by time in seconds.
ffmpeg -v error -i "$work/show.wav" -af \
  "pan=mono|c0=0.5*c0+0.5*c1,asetnsamples=n=44:p=0,astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=$work/audio.txt" \
  -f null -
awk '/^frame:/{split($2, a, ":"); t = a[2] / 44100} /RMS_level/{split($0, b, "=");
  e = (b[2] == "-inf") ? 0 : exp(log(10) * b[2] / 10); printf "%.6f %.9g\n", t, e}' "$work/audio.txt" > "$work/a"

for c in $cues; do
  cue=${c%:*} slot=${c#*:}
  frame=$(awk -F, -v s="$slot" 'NR > 1 && $3 == "show" && $5 == s {print $1; exit}' "$work/frames.csv")
  [ -n "$frame" ] || { echo "capture_flashes: FAILED: no frame of slot $slot"; fail=1; continue; }
  picture=$(awk -v f="$frame" -v r=$fps 'BEGIN{printf "%.6f", f / r}')
  line=$(awk -v p="$picture" -v cue="$cue" -f "$(dirname "$0")/nearest_hit.awk" "$work/a")
  # Within one frame either way; no hit found fails too.
  line="$line $(echo "$line" | awk -v fps=$fps '{ split($4, o, "="); off = o[2] }
    END { print (off != "none" && off <= 1000 / fps && off >= -1000 / fps) ? "ok" : "FAILED" }')"
  echo "capture_flashes: $line"
  case $line in *FAILED*) fail=1 ;; esac
done
exit $fail
