#!/usr/bin/env bash
# The whole show headless: per-slot frame times, start-up time to the first
# frame, peak memory, and how much faster than real time it renders. Then
# the median start-up of five runs, and beside it what decoding Music.ogg
# whole would cost (the median of five): start-up streams the music instead,
# so the second figure is what that saves, not a bound on the first.
set -eu
build=${1:-build}
/usr/bin/time -v "$build/quillmoor-capture" --stats > /tmp/quillmoor-bench-stats.txt 2> /tmp/quillmoor-bench-time.txt
cat /tmp/quillmoor-bench-stats.txt
awk '/Maximum resident set size/{printf "peak_memory_mb=%.1f\n", $6/1024}' /tmp/quillmoor-bench-time.txt
total=$(awk -F= '/^total_s=/{print $2}' /tmp/quillmoor-bench-stats.txt)
awk -v t="$total" 'BEGIN{printf "realtime_factor=%.1f\n", (204 + 10.5) / t}'
if [ -x "$build/quillmoor-bench" ]; then
  median() { sort -n | awk '{v[NR] = $1} END{print v[int((NR + 1) / 2)]}'; }
  starts="" decodes=""
  for _ in 1 2 3 4 5; do
    # Escape at 1 s of program time ends the run right after the first frames.
    starts="$starts $("$build/quillmoor-capture" --keys escape@1000 --stats | awk -F= '/^startup_ms=/{print $2}')"
    decodes="$decodes $("$build/quillmoor-bench" --benchmark_filter='^DecodeMusicOgg' \
      --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/{print $3}')"
  done
  s=$(echo $starts | tr ' ' '\n' | median)
  d=$(echo $decodes | tr ' ' '\n' | median)
  awk -v s="$s" -v d="$d" 'BEGIN{printf "startup_median_ms=%.1f music_whole_decode_ms=%.1f\n", s, d}'
fi
