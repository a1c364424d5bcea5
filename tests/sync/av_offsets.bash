#!/usr/bin/env bash
# Run with bash (the .bash name keeps ctest from taking it for a test).
# Sound minus picture at the show's white flashes, from a recording made by
# av_record.bash (tests/sync/). Not a test by itself: the sync tests and the
# browser's sync test call it.
#
# usage: av_offsets.bash [--after S] [--before S] RECORDING CUE_MS...   the show's flashes
#        av_offsets.bash --every [--after S] [--before S] RECORDING       every flash (the calibration clip)
# Flashes that start before --after or from --before on (the recording's
# wall-clock seconds) are left out.
#
# Picture: the patch's mean luma per grabbed frame; a flash is a run of white
# (luma over 200) lasting at least 40 ms, its time the first white frame's
# timestamp. The show's strobes last one frame and the intro's white screen
# seconds, so neither is taken for a cue. The first flash of 60..300 ms is
# the cue 9300 (pass the moment the show started as --after: a browser's
# window paints white before its page); each later cue is the first flash
# that starts no earlier than 200 ms before the previous cue's flash plus the
# cues' distance (the show's clock may wait, as in a stop, but never runs
# ahead). CUE_MS must be ascending flash cues of the show at or after 9300.
#
# Sound: the mean square of 1 ms chunks of the mono mix; the hit is the chunk
# within 400 ms of the flash with the largest rise of the next 5 ms over the
# 40 ms before.
#
# AV_EXPLAIN=1 also prints each hit's three largest rises to standard error
# (nearest_hit.awk), for a figure that looks wrong.
#
# Output, one line per cue (or flash):
#   cue=MS picture_s=S sound_s=S offset_ms=X
# with S in the recording's wall-clock seconds and X = sound - picture
# (positive: the sound comes late). Exit 1 when a cue's flash is not found.
set -eu
every=0 after=0 before=1e18
while :; do
  case ${1:-} in
    --every) every=1; shift ;;
    --after) after=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    *) break ;;
  esac
done
rec=${1:?recording}
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Timestamps stay the recording's own (-copyts), read in each stream's time
# base (whole numbers: awk's doubles hold them exactly).
base() { ffprobe -v error -select_streams "$1" -show_entries stream=time_base -of csv=p=0 "$rec"; }
vbase=$(base v:0)
abase=$(base a:0)
ffmpeg -v error -copyts -i "$rec" -map 0:v \
  -vf "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=$work/video.txt" -f null -
ffmpeg -v error -copyts -i "$rec" -map 0:a -af \
  "pan=mono|c0=0.5*c0+0.5*c1,asetnsamples=n=44:p=0,astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=$work/audio.txt" \
  -f null - 2> >(grep -v 'non monotonically increasing dts' >&2)
awk -v tb="$vbase" 'BEGIN {split(tb, q, "/")} /^frame:/{split($2, a, ":"); t = a[2] * q[1] / q[2]} /YAVG/{split($0, b, "="); printf "%.6f %s\n", t, b[2]}' \
  "$work/video.txt" > "$work/v"
awk -v tb="$abase" 'BEGIN {split(tb, q, "/")} /^frame:/{split($2, a, ":"); t = a[2] * q[1] / q[2]} /RMS_level/{split($0, b, "=");
  e = (b[2] == "-inf") ? 0 : exp(log(10) * b[2] / 10); printf "%.6f %.9g\n", t, e}' "$work/audio.txt" > "$work/a"

# Flash runs: "start length" per run of white frames.
awk '$2 > 200 && !w {s = $1; w = 1} $2 <= 200 && w {printf "%.6f %.6f\n", s, $1 - s; w = 0}
     END {if (w) printf "%.6f %.6f\n", s, 1e9}' "$work/v" |
  awk -v after="$after" -v before="$before" '$2 >= 0.040 && $1 >= after + 0 && $1 < before + 0' > "$work/runs"

# The flashes to measure: "cue picture_s".
if [ "$every" = 1 ]; then
  awk '{print NR, $1}' "$work/runs" > "$work/flashes"
else
  awk -v cues="$*" 'BEGIN {n = split(cues, c, " "); k = 0; prev = -1}
    { runs++; start[runs] = $1; len[runs] = $2 }
    END {
      for (i = 1; i <= runs && prev < 0; i++)
        if (len[i] >= 0.060 && len[i] <= 0.300) { prev = start[i]; at = i }
      if (prev < 0) exit 1
      pc = 9300
      for (j = 1; j <= n; j++) {
        want = prev + (c[j] - pc) / 1000 - 0.200
        for (i = at; i <= runs && start[i] < want; i++) ;
        if (i > runs) exit 1
        print c[j], start[i]; prev = start[i]; pc = c[j]; at = i
      }
    }' "$work/runs" > "$work/flashes" || { echo "av_offsets: a cue's flash was not found" >&2; exit 1; }
fi

# The hit nearest each flash; one pass over the sound per flash is cheap.
while read -r cue picture; do
  awk -v p="$picture" -v cue="$cue" -v explain="${AV_EXPLAIN:-0}" -f "$(dirname "$0")/nearest_hit.awk" "$work/a"
done < "$work/flashes"
