#!/usr/bin/env bash
# Runs that end early or badly still end cleanly: memory running out, a
# closed terminal, a standard output that takes nothing, and two runs
# writing the same file at once. Each leaves no part file behind, and every
# file under its final name is whole.
set -u
build=$(cd "${1:?build dir}" && pwd)
cap="$build/quillmoor-capture"
show="$build/quillmoor"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check_name=clean_ends
. "$(dirname "$0")/../desktop/helpers.bash"
cd "$work" || exit 1

# Part files (NAME.partial-PID.EXT) anywhere under the folder $1.
parts_in() { find "$1" -name '*.partial*' | tr '\n' ' '; }
# Waits up to 20 s until the part files under $1 hold $2 lines in all.
wait_logged() {
  local _
  for _ in $(seq 400); do
    [ "$(find "$1" -name '*.partial*' -exec cat {} + 2>/dev/null | wc -l)" -ge "$2" ] && return
    sleep 0.05
  done
}

"$cap" --png-at 1000 --out "$work/ref" --keys escape@20000 >/dev/null 2>&1
"$cap" --frames-csv "$work/long.csv" --keys escape@60000 >/dev/null 2>&1
"$cap" --frames-csv "$work/whole.csv" >/dev/null 2>&1
"$cap" --frames-csv "$work/short.csv" --keys escape@3000 >/dev/null 2>&1

# ---- memory running out (ulimit -v, KB) --------------------------------------
# Measured with the Release capture: it starts in about 30 MB of address
# space, and the whole show's kept sound (38 MB, growing by doubling) takes
# it past 60 MB after frame 4000; 20 MB ends it before the first frame.
# name | limit | pattern of stderr's first line | must exist afterwards (whole) | arguments
# AddressSanitizer's shadow memory needs far more address space than any of these.
grep -q '^QUILLMOOR_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && limits=no || limits=yes
[ "$limits" = yes ] || note "memory limits not tried: this capture is built with AddressSanitizer"
cases="
before the first frame|20000|^quillmoor-capture: out of memory at frame 0: the outputs not yet complete were removed\$|-|--frames-csv f.csv --audio a.wav
in the middle of the run|60000|^quillmoor-capture: out of memory at frame [1-9][0-9]*: the outputs not yet complete were removed\$|png/show-1000.png|--frames-csv f.csv --audio a.wav --png-at 1000 --out png
"
while IFS='|' read -r name limit pattern whole args; do
  [ -n "$name" ] && [ "$limits" = yes ] || continue # a table row, and limits to try
  rm -rf "$work/run" && mkdir "$work/run"
  # Word splitting of the arguments is wanted: none holds a space.
  # shellcheck disable=SC2086
  (cd "$work/run" && ulimit -v "$limit" && exec "$cap" $args </dev/null >/dev/null 2>"$work/err")
  status=$?
  first=$(head -n 1 "$work/err")
  check "out of memory $name: status 3 (got $status)" '[ $status = 3 ]'
  check "out of memory $name: says so (\"$first\")" '[[ "$first" =~ $pattern ]]'
  check "out of memory $name: no part file left ($(parts_in "$work/run"))" '[ -z "$(parts_in "$work/run")" ]'
  check "out of memory $name: nothing unfinished under its final name" '[ ! -e "$work/run/f.csv" ] && [ ! -e "$work/run/a.wav" ]'
  check "out of memory $name: what was finished stays whole ($whole)" \
    '[ "$whole" = - ] || cmp -s "$work/run/$whole" "$work/ref/show-1000.png"'
done <<< "$cases"

# ---- signals ------------------------------------------------------------------
# Each asks the run to end as Escape does: status 0, the frame log and the
# sound written whole up to there, no part file. The signal is sent once the
# run has logged 200 frames, into its own part file.
for sig in TERM INT HUP; do
  rm -rf "$work/run" && mkdir "$work/run"
  # As started from a terminal, even when this script runs under nohup.
  perl -e '$SIG{HUP} = "DEFAULT"; exec @ARGV or die' "$cap" --frames-csv "$work/run/f.csv" --audio "$work/run/a.wav" \
    </dev/null >/dev/null 2>"$work/err" &
  pid=$!
  wait_logged "$work/run" 200
  check "SIG$sig: the part file carries the process id" '[ -e "$work/run/f.partial-$pid.csv" ]'
  kill -"$sig" "$pid"
  wait "$pid"
  status=$?
  lines=$(wc -l < "$work/run/f.csv" 2>/dev/null || echo 0)
  check "SIG$sig: status 0 (got $status)" '[ $status = 0 ]'
  check "SIG$sig: the run ended early, its frame log whole ($lines lines) and its sound there" \
    '[ "$lines" -gt 200 ] && [ "$lines" -lt "$(wc -l < "$work/whole.csv")" ] && [ "$(tail -c 1 "$work/run/f.csv" | od -An -c | tr -d " ")" = "\n" ] && [ -s "$work/run/a.wav" ]'
  check "SIG$sig: no part file left ($(parts_in "$work/run"))" '[ -z "$(parts_in "$work/run")" ]'
done
# Started to outlive its terminal (nohup), a run keeps going through SIGHUP.
mkdir "$work/hup"
(trap '' HUP && exec "$cap" --frames-csv "$work/hup/f.csv" --keys escape@60000 </dev/null >/dev/null 2>&1) &
pid=$!
wait_logged "$work/hup" 200
kill -HUP "$pid"
wait "$pid"
status=$?
check "an ignored SIGHUP stays ignored: status $status, the whole 60 s logged" \
  '[ $status = 0 ] && cmp -s "$work/hup/f.csv" "$work/long.csv"'

# ---- standard output that takes nothing ----------------------------------------
# program | expected status | stderr's first line | arguments
cases="
$cap|3|quillmoor-capture: cannot write to standard output: No space left on device|--stats --keys escape@0
$cap|3|quillmoor-capture: cannot write to standard output: No space left on device|--help
$show|1|quillmoor: cannot write to standard output: No space left on device|--version
$show|1|quillmoor: cannot write to standard output: No space left on device|--help
"
while IFS='|' read -r program want says args; do
  [ -n "$program" ] || continue
  # shellcheck disable=SC2086
  "$program" $args </dev/null >/dev/full 2>"$work/err"
  status=$?
  first=$(head -n 1 "$work/err")
  check "$(basename "$program") $args > /dev/full: status $want (got $status)" '[ $status = $want ]'
  check "$(basename "$program") $args > /dev/full: says \"$first\"" '[ "$first" = "$says" ]'
done <<< "$cases"

# ---- two runs, one name -----------------------------------------------------------
# The long run starts first and the short one ends while it goes on: each
# has its own part file, both succeed, and the file left is whole: the log
# of the run that was renamed last.
mkdir "$work/two"
("$cap" --frames-csv "$work/two/same.csv" --keys escape@60000 </dev/null >/dev/null 2>"$work/err-long"
  echo "long $?" >> "$work/order") &
long=$!
wait_logged "$work/two" 1
("$cap" --frames-csv "$work/two/same.csv" --keys escape@3000 </dev/null >/dev/null 2>"$work/err-short"
  echo "short $?" >> "$work/order") &
wait "$long" $!
last=$(tail -n 1 "$work/order" | cut -d' ' -f1)
check "two runs at once both exit 0 ($(tr '\n' ' ' < "$work/order"))" '[ "$(grep -c " 0$" "$work/order")" = 2 ]'
check "the file left is the whole log of the run that ended last ($last)" 'cmp -s "$work/two/same.csv" "$work/$last.csv"'
check "two runs at once leave no part file ($(parts_in "$work/two"))" '[ -z "$(parts_in "$work/two")" ]'
exit $fail
