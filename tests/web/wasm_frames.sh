#!/usr/bin/env bash
# The browser plays the same show: the WebAssembly capture under node and the
# native capture, with the same seed and keys (a Space skip in the static),
# write byte-identical PNGs at a show time inside every slot and identical
# frame logs. Their sound is the same length and within one step of 16 bits:
# the decoder's and resampler's float sums round a few thousand of 18 million
# samples the other way under emscripten's maths library. Prints both
# whole-show times.
set -euo pipefail
build=$(cd "$1" && pwd)
wasm=$build/web/quillmoor-capture.js
if [ ! -f "$wasm" ]; then
  echo "skipped: $wasm not built (make web builds it; make test does too)"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One time inside each of the 23 slots, after the skip moved the timeline.
times=5000,9350,10000,15000,23750,25000,27650,40000,53920,54200,60000,70000,90000,97550,110000
times=$times,140000,163350,175000,183050,186000,193000,196200,200000
args=(--seed 7 --keys space@25000 --png-at "$times")
run() { # NAME COMMAND...: writes $out/NAME/, NAME.csv, NAME.wav; prints the time
  local name=$1
  shift
  local start=$(date +%s%N)
  "$@" "${args[@]}" --out "$out/$name" --frames-csv "$out/$name.csv" --audio "$out/$name.wav"
  echo "$name whole show: $((($(date +%s%N) - start) / 1000000)) ms"
}
run native "$build/quillmoor-capture"
run wasm node --no-experimental-fetch "$wasm"
status=0
slots=$(awk -F, '$3 == "show" { print $5 }' "$out/native.csv" | sort -un | wc -l)
[ "$slots" -eq 23 ] || { echo "FAIL: the run showed $slots slots, not 23"; status=1; }
grep -q ',show,' "$out/native.csv" || status=1
for f in "$out"/native/*.png; do
  name=$(basename "$f")
  cmp -s "$f" "$out/wasm/$name" || { echo "FAIL: $name differs"; status=1; }
done
[ "$(ls "$out/native" | wc -l)" -eq 23 ] || { echo "FAIL: native wrote $(ls "$out/native" | wc -l) PNGs"; status=1; }
[ "$(ls "$out/wasm" | wc -l)" -eq 23 ] || { echo "FAIL: wasm wrote $(ls "$out/wasm" | wc -l) PNGs"; status=1; }
cmp "$out/native.csv" "$out/wasm.csv" || { echo "FAIL: frame logs differ"; status=1; }
node -e '
  const fs = require("fs");
  const [a, b] = process.argv.slice(1).map(f => fs.readFileSync(f));
  let worst = a.length === b.length ? 0 : Infinity, count = 0;
  for (let i = 44; i < Math.min(a.length, b.length); i += 2) {
    const d = Math.abs(a.readInt16LE(i) - b.readInt16LE(i));
    worst = Math.max(worst, d);
    count += d ? 1 : 0;
  }
  console.log(`sound: ${a.length} and ${b.length} bytes, ${count} samples differ, by at most ${worst}`);
  process.exit(worst <= 1 ? 0 : 1);
' "$out/native.wav" "$out/wasm.wav" || { echo "FAIL: the sounds differ by more than rounding"; status=1; }
[ $status -eq 0 ] && echo "23 PNGs and the frame log are identical"
exit $status
