#!/usr/bin/env bash
# Outputs that cannot be written fail cleanly, on a small tmpfs of their own:
# the capture says which file and why (ffmpeg's own last line for the
# video), exits 3, writes the other outputs whole, and leaves nothing cut
# under a final name and no temporary file behind. A file name starting
# with '-' is a file name. Needs root to mount the tmpfs.
set -u
build=$(cd "${1:?build dir}" && pwd)
cap="$build/quillmoor-capture"
check_name=outputs
. "$(dirname "$0")/../desktop/helpers.bash"
if [ "$(id -u)" != 0 ]; then
  note "SKIPPED: mounting a small tmpfs needs root"
  exit 77
fi
work=$(mktemp -d)
disk=$work/disk
mkdir -p "$disk" "$work/fake" "$work/empty"
trap 'umount "$disk" 2>/dev/null; rm -rf "$work"' EXIT
if ! mount -t tmpfs -o size=64k tmpfs "$disk"; then
  note "SKIPPED: cannot mount a tmpfs here"
  exit 77
fi
umount "$disk"

# Both intros cut short, so the static fills the picture before Escape.
keys=space@500,space@1500,space@2500,escape@9000
"$cap" --keys $keys --frames-csv "$work/ref.csv" --png-frames 0-399 --out "$work/ref-png" >/dev/null 2>&1
"$cap" --dump-assets "$work/ref-assets" >/dev/null 2>&1
# An ffmpeg that stops at once, before reading a frame.
printf '#!/bin/sh\necho "fake ffmpeg: cannot encode here" >&2\nexit 1\n' > "$work/fake/ffmpeg"
chmod +x "$work/fake/ffmpeg"

# True when every file under $1 is the same as its namesake under $2.
all_whole() {
  local f
  for f in "$1"/*; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$2/$(basename "$f")" || { note "cut: $f"; return 1; }
  done
}

# name | tmpfs size | PATH first | expected status | stderr pattern | must be absent (in disk) | what else holds | arguments
# ({disk} and {work} stand for the folders; the capture runs inside the tmpfs).
cases="
ffmpeg stops early|64m|$work/fake|3|^quillmoor-capture: ffmpeg could not make {disk}/v.mp4: fake ffmpeg: cannot encode here\$|v.mp4|cmp -s {work}/out.csv {work}/ref.csv|--video {disk}/v.mp4 --frames-csv {work}/out.csv
video on a full disk|1m||3|^quillmoor-capture: ffmpeg could not make v.mp4: .*No space left on device|v.mp4|cmp -s {work}/out.csv {work}/ref.csv|--video v.mp4 --frames-csv {work}/out.csv
video into a missing folder|64m||3|^quillmoor-capture: cannot write {disk}/none/v.mp4: No such file or directory\$|none|cmp -s {work}/out.csv {work}/ref.csv|--video {disk}/none/v.mp4 --frames-csv {work}/out.csv
video named with a leading dash|256m||0|^\$|-v.partial.mp4|[ \"\$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 ./-v.mp4 </dev/null)\" = \$(( \$(wc -l < {work}/ref.csv) - 1 )) ] && cmp -s {work}/out.csv {work}/ref.csv|--video -v.mp4 --frames-csv {work}/out.csv
frame log on a full disk|8k||3|^quillmoor-capture: cannot write {disk}/frames.csv: No space left on device\$|frames.csv|true|--frames-csv {disk}/frames.csv
sound on a full disk|1m||3|^quillmoor-capture: cannot write {disk}/show.wav: No space left on device\$|show.wav|cmp -s {work}/out.csv {work}/ref.csv|--audio {disk}/show.wav --frames-csv {work}/out.csv
assets on a full disk|1m||3|^quillmoor-capture: cannot write {disk}/assets/[A-Za-z0-9]+\.[a-z]+: No space left on device\$|-|all_whole {disk}/assets {work}/ref-assets|--dump-assets {disk}/assets
frames on a full disk|256k||3|^quillmoor-capture: cannot write {disk}/png/frame-[0-9]+\.png: No space left on device\$|-|all_whole {disk}/png {work}/ref-png|--png-frames 0-399 --out {disk}/png
"
while IFS='|' read -r name size path_first want pattern absent holds args; do
  [ -n "$name" ] || continue
  sub() { local s=${1//\{disk\}/$disk}; echo "${s//\{work\}/$work}"; }
  mount -t tmpfs -o size="$size" tmpfs "$disk"
  rm -f "$work/out.csv"
  # Word splitting of the arguments is wanted: none holds a space.
  # shellcheck disable=SC2046
  (cd "$disk" && PATH="${path_first:+$path_first:}$PATH" "$cap" --keys $keys $(sub "$args") </dev/null >/dev/null 2>"$work/err")
  status=$?
  check "$name: status $want (got $status)" '[ $status = $want ]'
  # ffmpeg's own lines may come first; ours is the last.
  last=$(tail -n 1 "$work/err")
  check "$name: says why (\"$last\")" '[[ "$last" =~ $(sub "$pattern") ]]'
  check "$name: nothing cut under its final name" '[ "$absent" = - ] || [ ! -e "$disk/$absent" ]'
  left=$(cd "$disk" && find . \( -name '*.partial*' -o -name '*.picture.mkv' -o -name '*.sound.wav' \) | tr '\n' ' ')
  check "$name: no temporary file left ($left)" '[ -z "$left" ]'
  check "$name: $(sub "$holds")" "(cd '$disk' && $(sub "$holds")) </dev/null"
  umount "$disk"
done <<< "$cases"
exit $fail
