#!/usr/bin/env bash
# Run with bash: bash tests/web/sync_browser.bash BUILD [chromium|firefox]. The
# tests tests/sync/chromium_sync.sh and firefox_sync.sh call it; it lives here,
# beside the node packages its driver needs.
# SYNC_QUIET=1 measures without the stop and the busy loops; SYNC_KEEP=DIR
# keeps each showing's recording there (showing-N.nut).
#
# The browser build's picture and sound on one clock, measured from what a
# viewer sees and hears: headful Chromium (or Firefox ESR) full screen on a
# 640x480 Xvfb, its sound on a PulseAudio daemon of our own, screen and monitor recorded by one
# ffmpeg (tests/sync/). The page's process is stopped for 3 s at show time 5 s and
# two busy loops run from then on; at the 23700, 27600 and 53900 flashes the
# sound must come within 50 ms of the picture, after taking off the
# recording pipeline's own offset (a calibration clip played in the same
# recording first).
set -euo pipefail
build=$(cd "$1" && pwd)
browser=${2:-chromium}
here=$(cd "$(dirname "$0")" && pwd)
source=${QUILLMOOR_SOURCE:-$here/../..}
dist=$source/dist/web
sync=$source/tests/sync
for need in "$dist/quillmoor.wasm" "$here/node_modules/playwright-core" "$here/node_modules/puppeteer-core" \
  /usr/bin/chromium /usr/bin/firefox-esr /usr/bin/Xvfb \
  /usr/bin/pulseaudio /usr/bin/ffmpeg /usr/bin/ffplay "$sync/av_record.bash"; do
  if [ ! -e "$need" ]; then
    echo "skipped: $need missing (make web and make test provide it)"
    exit 77
  fi
done
. "$source/tests/desktop/x_server.bash"
. "$sync/pulse_server.bash"
. "$sync/av_record.bash"
work=$(mktemp -d)
cleanup() {
  set +e # a killed server's status is not the test's
  stop_av_recording
  stop_pulse_server
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT
start_x_server 640x480
start_pulse_server
export pulse_monitor
# One showing, measured: status 0 when all three cues are within 50 ms, 1
# when one is not, 2 when the browser stopped answering its driver and
# nothing was measured.
measure() {
  local status=0 line offset drive=0 started
  start_av_recording "$work/show.nut"
  play_calibration "$work"
  # A showing takes about 80 s.
  timeout --kill-after=10 240 node "$here/sync_drive.mjs" "$dist" "$browser" > "$work/drive.log" 2>&1 || drive=$?
  cat "$work/drive.log"
  stop_av_recording
  case $drive in
    0) ;;
    3 | 124 | 137) echo "the browser stopped answering its driver (status $drive)"; return 2 ;;
    *) status=1 ;;
  esac
  started=$(sed -n 's/^show_started_s=//p' "$work/drive.log")
  read_calibration "$work/show.nut" || { echo "FAIL: no calibration"; return 1; }
  echo "calibration_ms=$calibration calibration_spread_ms=$calibration_spread"
  if [ -n "${SYNC_KEEP:-}" ]; then cp "$work/show.nut" "$SYNC_KEEP/showing-$attempt.nut"; fi
  # The candidates each hit was chosen from go aside, shown only for a miss.
  AV_EXPLAIN=1 bash "$sync/av_offsets.bash" --after "${started:-0}" "$work/show.nut" 23700 27600 53900 \
    > "$work/offsets.txt" 2> "$work/explain.txt" || status=1
  cat "$work/offsets.txt"
  while read -r line; do
    offset=${line##*offset_ms=}
    if [ "$offset" = none ] || ! awk -v o="$offset" -v c="$calibration" 'BEGIN { d = o - c; exit !(d >= -50 && d <= 50) }'; then
      echo "FAIL: ${line%% *} is ${offset} ms (calibration ${calibration} ms), beyond 50 ms"
      status=1
    else
      awk -v o="$offset" -v c="$calibration" -v cue="${line%% *}" 'BEGIN { printf "%s sound_minus_picture_ms=%.1f\n", cue, o - c }'
    fi
  done < "$work/offsets.txt"
  [ "$(wc -l < "$work/offsets.txt")" -eq 3 ] || { echo "FAIL: $(wc -l < "$work/offsets.txt") cues measured"; status=1; }
  if [ $status -ne 0 ]; then cat "$work/explain.txt"; fi
  return $status
}

# The figures of the first measured showing stand. Only a browser that stops
# answering its driver (Firefox once did, before the stop, for good) gets a
# second showing: that is the remote-control link failing, and nothing was
# measured.
for attempt in 1 2; do
  echo "showing $attempt"
  status=0
  measure || status=$?
  [ $status -eq 2 ] || break
done
if [ $status -eq 2 ]; then echo "FAIL: the browser stopped answering its driver in both showings"; fi
exit $((status != 0))
