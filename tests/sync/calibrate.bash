#!/usr/bin/env bash
# Run with bash (the .bash name keeps ctest from taking it for a test).
# Calibrates the recording pipeline: plays a clip whose flashes and clicks
# coincide (a white screen and a 880 Hz burst starting together every second)
# with ffplay, records it with av_record.bash and measures it with
# av_offsets.bash. What it reports is the pipeline's own offset (the grab's and
# the monitor's timestamps, and ffplay's sync), which a measurement of the
# show is corrected by.
#
# usage: calibrate.bash WORKDIR
#   Needs DISPLAY (a 640x480 screen, e.g. from tests/desktop/x_server.bash)
#   and the daemon of tests/sync/pulse_server.bash (PULSE_SERVER and
#   pulse_monitor exported). Prints one av_offsets.bash line per flash (nine),
#   then `calibration_ms=X`, the median of the offsets, and
#   `calibration_spread_ms=Y`, their interquartile range (ffplay's own timing
#   wanders on a busy machine: a wide spread says calibrate again). Exit 1 if
#   fewer than three flashes were measured.
set -eu
work=${1:?work dir}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/av_record.bash"
export pulse_monitor=${pulse_monitor:-quillmoor_null.monitor}
clip=$work/calibration.mkv
ffmpeg -v error -y \
  -f lavfi -i "color=c=black:s=640x480:r=60:d=11,drawbox=x=0:y=0:w=iw:h=ih:c=white:t=fill:enable='gte(t,1)*lt(t,10)*lt(mod(t,1),0.1)'" \
  -f lavfi -i "aevalsrc='0.7*sin(2*PI*880*t)*gte(t,1)*lt(t,10)*lt(mod(t,1),0.03)|0.7*sin(2*PI*880*t)*gte(t,1)*lt(t,10)*lt(mod(t,1),0.03)':s=44100:d=11" \
  -c:v ffv1 -c:a pcm_s16le "$clip"
trap 'stop_av_recording' EXIT
start_av_recording "$work/calibration.nut"
SDL_AUDIODRIVER=pulseaudio ffplay -v error -fs -autoexit -nostats "$clip" </dev/null >/dev/null 2>&1
sleep 0.3
stop_av_recording
trap - EXIT
bash "$here/av_offsets.bash" --every "$work/calibration.nut" | tee "$work/calibration.txt"
awk -F'offset_ms=' '$2 != "none" {print $2}' "$work/calibration.txt" | sort -g > "$work/calibration.sorted"
n=$(wc -l < "$work/calibration.sorted")
[ "$n" -ge 3 ] || { echo "calibrate: only $n flashes measured" >&2; exit 1; }
echo "calibration_ms=$(sed -n "$(( (n + 1) / 2 ))p" "$work/calibration.sorted")"
q1=$(sed -n "$(( (n + 3) / 4 ))p" "$work/calibration.sorted")
q3=$(sed -n "$(( (3 * n + 3) / 4 ))p" "$work/calibration.sorted")
echo "calibration_spread_ms=$(awk -v a="$q1" -v b="$q3" 'BEGIN{printf "%.1f", b - a}')"
