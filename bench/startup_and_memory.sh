#!/usr/bin/env bash
# The whole show headless: per-slot frame times, start-up time to the first
# frame, peak memory, and how much faster than real time it renders. Then
# start-up against its floor, decoding Music.ogg alone, measured in turns in
# this one run (medians of five each), as a ratio.
set -eu
build=${1:-build}
/usr/bin/time -v "$build/quillmoor-capture" --stats > /tmp/quillmoor-bench-stats.txt 2> /tmp/quillmoor-bench-time.txt
cat /tmp/quillmoor-bench-stats.txt
awk '/Maximum resident set size/{printf "peak_memory_mb=%.1f\n", $6/1024}' /tmp/quillmoor-bench-time.txt
total=$(awk -F= '/^total_s=/{print $2}' /tmp/quillmoor-bench-stats.txt)
awk -v t="$total" 'BEGIN{printf "realtime_factor=%.1f\n", (204 + 10.5) / t}'
if [ -x "$build/quillmoor-bench" ]; then
  median() { sort -n | awk '{v[NR] = $1} END{print v[int((NR + 1) / 2)]}'; }
  starts="" floors=""
  for _ in 1 2 3 4 5; do
    # Escape at 1 s of program time ends the run right after the first frames.
    starts="$starts $("$build/quillmoor-capture" --keys escape@1000 --stats | awk -F= '/^startup_ms=/{print $2}')"
    floors="$floors $("$build/quillmoor-bench" --benchmark_filter='^DecodeMusicOgg' \
      --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/{print $3}')"
  done
  s=$(echo $starts | tr ' ' '\n' | median)
  f=$(echo $floors | tr ' ' '\n' | median)
  awk -v s="$s" -v f="$f" 'BEGIN{printf "startup_median_ms=%.1f music_decode_floor_ms=%.1f startup_to_floor_ratio=%.2f\n", s, f, s / f}'
fi
