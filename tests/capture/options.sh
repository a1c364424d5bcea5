#!/usr/bin/env bash
# Option values the capture must refuse (status 2, naming the allowed range
# where there is one) or accept, and --video without an ffmpeg to start
# (status 3, as the usage says, not 2 for a bad option). Two outputs that are
# one file are refused before the run (2); PNG frames asked for and never
# reached are named (3).
set -u
build=$(cd "${1:?build dir}" && pwd)
cap="$build/quillmoor-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/d"
ln -s d "$work/l"
check_name=options
. "$(dirname "$0")/../desktop/helpers.bash"
cd "$work" # what a refused option would have written lands here

# PATH | expected status | pattern of the first line on stderr | arguments (escape@0 ends a run at once)
cases="
|2|^quillmoor-capture: bad option '--seed 99999999999999999999': --seed takes a whole number from -9223372036854775808 to 9223372036854775807\$|--seed 99999999999999999999
|2|^quillmoor-capture: bad option '--seed -9223372036854775809'|--seed -9223372036854775809
|0|^\$|--seed 9223372036854775807 --keys escape@0
|0|^\$|--seed -1 --keys escape@0
|2|^quillmoor-capture: bad option '--video-size \+640x480': --video-size takes WxH, even numbers from 640x480 up to 7680x4320\$|--video-size +640x480
|2|--video-size takes WxH, even numbers from 640x480 up to 7680x4320\$|--video-size 640x+480
|2|--video-size takes WxH, even numbers from 640x480 up to 7680x4320\$|--video-size 641x480
|2|--video-size takes WxH, even numbers from 640x480 up to 7680x4320\$|--video-size 7682x4320
|2|--video-size takes WxH, even numbers from 640x480 up to 7680x4320\$|--video-size 640x99999999999999999999
|0|^\$|--video-size 7680x4320 --keys escape@0
|2|^quillmoor-capture: bad option '--fps 0': --fps takes a whole number from 1 to 1000\$|--fps 0
|2|--fps takes a whole number from 1 to 1000\$|--fps 1001
|2|--fps takes a whole number from 1 to 1000\$|--fps +60
|2|--fps takes a whole number from 1 to 1000\$|--fps 18446744073709551677
|0|^\$|--fps 1000 --keys escape@0
|2|^quillmoor-capture: bad option '--keys'\$|--keys escape@+5
$work/empty|3|^quillmoor-capture: --video needs the system's ffmpeg, which could not be started\$|--video $work/v.mp4 --keys escape@0
|2|^quillmoor-capture: bad option '--png-at -5': --png-at takes show times in ms, each 0 or more\$|--png-at -5
|2|^quillmoor-capture: bad option '--png-at 9350,-1'|--png-at 9350,-1
|2|^quillmoor-capture: --audio $work/v.mp4 and --video $work/v.mp4 name the same file\$|--video $work/v.mp4 --audio $work/v.mp4 --keys escape@0
|2|^quillmoor-capture: --frames-csv $work/x and --audio $work/d/../x name the same file\$|--frames-csv $work/x --audio $work/d/../x --keys escape@0
|2|^quillmoor-capture: --frames-csv $work/d/x.csv and --audio $work/l/x.csv name the same file\$|--frames-csv $work/d/x.csv --audio $work/l/x.csv --keys escape@0
|2|^quillmoor-capture: --audio $work/p/show-9350.png and --png-at \(in --out $work/l/../p\) name the same file\$|--png-at 9350 --out $work/l/../p --audio $work/p/show-9350.png --keys escape@0
|2|^quillmoor-capture: --video $work/p/frame-15.png and --png-frames \(in --out $work/p/\) name the same file\$|--png-frames 10-20 --out $work/p/ --video $work/p/frame-15.png --keys escape@0
|0|^\$|--png-frames 0-1 --out $work/p --audio $work/p/frame-01.png --frames-csv $work/p/frame-2.png --keys escape@1000
|0|^\$|--frames-csv $work/a.csv --audio $work/a.wav --keys escape@0
|3|^quillmoor-capture: --png-at 500000 was not reached: the show ended at [0-9]+ ms\$|--png-at 9350,500000 --out $work/p --keys escape@20000
|3|^quillmoor-capture: --png-at 5000 was not reached: the run ended before the show\$|--png-at 5000 --out $work/p --keys escape@1000
|3|^quillmoor-capture: --png-frames 100-200 was not reached: the run had 30 frames\$|--png-frames 5,100-200 --out $work/p --keys escape@1000
|3|^quillmoor-capture: --png-frames 20-40 was reached up to 29 only: the run had 30 frames\$|--png-frames 20-40 --out $work/p --keys escape@1000
|3|^quillmoor-capture: --png-frames 99999 was not reached: the run had [0-9]+ frames\$|--png-frames 99999 --out $work/p
"
while IFS='|' read -r path want pattern args; do
  [ -n "$want" ] || continue
  # Word splitting of the arguments is wanted: none holds a space.
  # shellcheck disable=SC2086
  PATH=${path:-$PATH} "$cap" $args </dev/null >/dev/null 2>"$work/err"
  status=$?
  first=$(head -n 1 "$work/err")
  check "$args: status $want (got $status)" '[ $status = $want ]'
  check "$args: says \"$first\"" '[[ "$first" =~ $pattern ]]'
done <<< "$cases"
exit $fail
