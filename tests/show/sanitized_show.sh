#!/usr/bin/env bash
# A whole show under AddressSanitizer and UBSan, with a skip and sound kept:
# any invalid access, leak-free or not, fails the run.
set -eu
build=${1:?build dir}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/quillmoor-capture-asan" --fps 20 --keys space@40000 --audio "$out/a.wav" --frames-csv "$out/f.csv"
tail -1 "$out/f.csv" | grep -q ',show,' || { echo "the show did not reach its end"; exit 1; }
