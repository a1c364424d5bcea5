#!/usr/bin/env bash
# The whole show headless: per-slot frame times, start-up time to the first
# frame, peak memory, and how much faster than real time it renders.
set -eu
build=${1:-build}
/usr/bin/time -v "$build/quillmoor-capture" --stats > /tmp/quillmoor-bench-stats.txt 2> /tmp/quillmoor-bench-time.txt
cat /tmp/quillmoor-bench-stats.txt
awk '/Maximum resident set size/{printf "peak_memory_mb=%.1f\n", $6/1024}' /tmp/quillmoor-bench-time.txt
total=$(awk -F= '/^total_s=/{print $2}' /tmp/quillmoor-bench-stats.txt)
awk -v t="$total" 'BEGIN{printf "realtime_factor=%.1f\n", (204 + 10.5) / t}'
