#!/usr/bin/env bash
# Runs one fuzz target. `replay` feeds it the hostile fixtures and the seeds
# once each; a number N fuzzes it for N seconds from its corpus. Any finding
# (a sanitizer report, a broken promise, a leak, a slow or huge input) fails
# the run and leaves the input in BUILD/fuzz/findings/TARGET/.
set -eu
build=${1:?build dir}
target=${2:?wave, ogg or png}
mode=${3:?replay or seconds}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/fuzz/fuzz-$target"
assets="$build/assets"
seeds="$build/fuzz/seeds/$target"
corpus="$build/fuzz/corpus/$target"
findings="$build/fuzz/findings/$target/"
mkdir -p "$seeds" "$corpus" "$findings"

le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }

# A WAVE cut to its first 4000 data bytes, its two sizes made good again.
cut_wave() {
  local fmt start
  fmt=$(od -An -tu4 -j16 -N4 "$1" | tr -d ' ')
  start=$((20 + fmt + (fmt & 1) + 8))
  { printf 'RIFF'; le32 $((start - 8 + 4000)); head -c $((start - 8)) "$1" | tail -c +9
    printf 'data'; le32 4000; tail -c +$((start + 1)) "$1" | head -c 4000; } > "$2"
}

# An Ogg stream cut before its fifth page: the headers and a few audio pages.
cut_ogg() {
  local at
  at=$(grep -obUa OggS "$1" | sed -n 5p | cut -d: -f1)
  head -c "${at:-16384}" "$1" > "$2"
}

# Seeds from the generated assets, cut short so that each run stays quick.
case $target in
  wave) for f in "$assets"/*.wav; do cut_wave "$f" "$seeds/$(basename "$f")"; done ;;
  ogg) for f in "$assets"/*.ogg; do cut_ogg "$f" "$seeds/$(basename "$f")"; done ;;
  png) find "$assets/" -name '*.png' -size -8k -exec cp {} "$seeds/" \; ;;
esac

# One allocation inside libvorbisfile is a known leak that is not ours; its
# suppression needs the call under it on the stack, hence the slow unwinding.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
[ "$target" = ogg ] && export ASAN_OPTIONS=fast_unwind_on_malloc=0:malloc_context_size=10
export UBSAN_OPTIONS=print_stacktrace=1
options=(-max_len=16384 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=128 -artifact_prefix="$findings")
if [ "$mode" = replay ]; then
  exec "$bin" "${options[@]}" "$here/fixtures/$target"/* "$seeds"/*
fi
exec "$bin" "${options[@]}" -max_total_time="$mode" -print_final_stats=1 "$corpus" "$seeds" "$here/fixtures/$target"
