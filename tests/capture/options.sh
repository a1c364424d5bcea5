#!/usr/bin/env bash
# Option values the capture must refuse (status 2, naming the allowed range
# where there is one) or accept, and --video without an ffmpeg to start
# (status 3, as the usage says, not 2 for a bad option).
set -u
build=$(cd "${1:?build dir}" && pwd)
cap="$build/quillmoor-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
check_name=options
. "$(dirname "$0")/../desktop/helpers.bash"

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
