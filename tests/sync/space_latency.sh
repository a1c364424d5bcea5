#!/usr/bin/env bash
# How long a viewer waits, after letting Space go, for the picture to change,
# measured from what reaches the screen, never from the program's own word.
# The show runs on Xvfb with a PulseAudio daemon of our own (so once the
# music starts the picture follows a real sound clock), and ffmpeg records
# the whole screen at 120 grabs a second, each stamped with the wall clock as
# it is taken. In each of two showings Space is released in both intros and
# in slots whose skip gives a picture that cannot be mistaken; a release's
# time is the wall clock as xdotool returns (a client listening on the
# window gets the event 0-2 ms before that), its latency the time to the
# first grab that shows the skipped-to picture (space_latency.awk).
#
# usage: space_latency.sh BUILD [BOUND_MS]
#   Fails when the median latency exceeds BOUND_MS (default below), when a
#   release brings no change within a second, or when the recording's stamps
#   disagree with the wall clock the releases are noted on.
#   QUILLMOOR_KEEP=DIR keeps the recording and the figures.
set -u
build=${1:?build dir}
# Before the picture followed the sound clock (and the sound buffer held 512
# frames), six runs had medians of 41.4-44.8 ms, typically 44.4. Half a frame
# at 60 Hz above that: a build that takes a skip one frame later measured
# 55-62 ms and fails, a run as good as those passes with room for a busy
# machine.
bound=${2:-52}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
check_name=space_latency
. "$here/../desktop/helpers.bash"
. "$here/pulse_server.bash"
. "$here/av_record.bash"

# The sleeps between releases add up to whole seconds, 60 of the show's
# frames, and xdotool's own time varies little: the releases would meet the
# show's frame at nearly one phase. 0.618 of a frame more each time moves
# every release to a fresh phase, so a showing samples the whole frame.
phase_step=0.0103
# Seconds after the previous release, and what the next one should bring:
# white (the flash that opens the next slot covers the screen), change (the
# still picture before it gives way) or - (not measured: the tunnel and the
# fire move too much to tell their skip from their own motion). The
# terrain's first second moves little.
schedule=(
  "0.5 change" # floppy -> loading picture
  "1.0 change" # loading picture -> the show's first, jittering picture
  "1.0 white"  # jitter -> flash, then the black pause
  "0.6 change" # black pause -> static
  "1.0 white"  # static -> flash
  "1.0 white"  # logo -> flash
  "1.0 white"  # scroller -> flash, then the white fade and the terrain
  "1.0 change" # terrain -> tunnel
  "1.0 -"      # tunnel -> blobs
  "1.0 white"  # blobs -> flash, then the fire stage
  "1.0 -"      # fire stage -> greetings
  "1.0 white"  # greetings -> flash
  "1.0 white"  # heart wallpaper -> flash
)

cleanup() {
  [ -n "${show:-}" ] && kill "$show" 2>/dev/null
  stop_av_recording
  stop_pulse_server
  stop_x_server
  [ -n "${QUILLMOOR_KEEP:-}" ] && mkdir -p "$QUILLMOOR_KEEP" && cp "$work"/* "$QUILLMOOR_KEEP"/
  rm -rf "$work"
}

# The whole screen, reduced to 160x120 grey as it is grabbed: every switch
# this test looks for covers the screen, and the file stays small. -copyts
# keeps the grab's own wall-clock stamps; passthrough keeps one frame per
# grab instead of the constant rate ffmpeg would pad or thin to.
start_screen_recording() {
  av_record_log=$work/record.progress
  ffmpeg -nostdin -y -loglevel error -progress "$av_record_log" \
    -thread_queue_size 1024 -f x11grab -framerate 120 -draw_mouse 0 -i "$DISPLAY" \
    -copyts -fps_mode passthrough -vf scale=160:120:flags=area,format=gray \
    -c:v rawvideo -f nut "$1" 2>"$work/record.err" &
  av_record_pid=$!
  wait_for_recording
}

# Per grab of the recording: "SECONDS YMIN YMAX YDIF" (wall clock; darkest
# and brightest grey, mean change from the grab before), read in the
# stream's own time base so the microseconds survive.
grab_figures() {
  local tb
  tb=$(ffprobe -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 "$1")
  ffmpeg -v error -copyts -i "$1" -vf "signalstats,metadata=print:file=$work/signalstats.txt" \
    -fps_mode passthrough -enc_time_base 1:1000000 -f null -
  awk -v tb="$tb" 'BEGIN {split(tb, q, "/")}
    /^frame:/ {split($2, a, ":"); t = a[2] * q[1] / q[2]}
    /YMIN=/ {split($0, b, "="); low = b[2]}
    /YMAX=/ {split($0, b, "="); high = b[2]}
    /YDIF=/ {split($0, b, "="); printf "%.6f %s %s %s\n", t, low, high, b[2]}' "$work/signalstats.txt"
}

# Paints the bare screen (no window on it yet) one colour, noting the wall
# clock before and after: "BEFORE AFTER COLOUR" in $work/paints.
paint_root() {
  local before
  convert -size 8x8 "xc:$1" "$work/$1.png"
  before=$EPOCHREALTIME
  display -window root "$work/$1.png"
  echo "$before $EPOCHREALTIME $1" >>"$work/paints"
}

# The grabs' stamps are the wall clock the releases are noted on when the
# last grab before a paint began shows the old colour and the first after it
# ended the new one. Stamps late by more than display's exit, or early by
# more than its start-up, fail here rather than skew every latency.
paint_seen() {
  awk -v b="$1" -v a="$2" -v c="$3" '
    function shows(lo, hi) { return c == "white" ? lo >= 250 : hi <= 5 }
    $1 < b { old = !shows($2, $3) }
    $1 > a && !seen { seen = 1; new = shows($2, $3) }
    END { exit !(old && new) }' "$work/grabs"
}

# Holds Space long enough for a frame to see it down, then lets it go and
# notes the time and what the picture should become. --delay 0: xdotool
# would otherwise sleep after the key before it returns.
release() {
  xdotool keydown --delay 0 space
  sleep 0.1
  xdotool keyup --delay 0 space
  echo "$EPOCHREALTIME $1" >>"$work/releases"
}

# The disk intro's floppy is on the screen once two looks a fifth of a
# second apart see the same picture that is not black.
wait_still_picture() {
  local last="" now
  for _ in $(seq 50); do
    now=$(import -window root miff:- 2>/dev/null | convert - -scale 16x12 -depth 8 rgb:- \
      | od -An -v -tu1 | tr -s ' \n' ' ')
    if [ -n "$now" ] && [ "$now" = "$last" ] && [ -n "$(tr -d ' 0' <<<"$now")" ]; then return 0; fi
    last=$now
    sleep 0.2
  done
  return 1
}

# Showing $1: the schedule's releases, then Escape. --stats names the
# present path and the sound clock's figures, should a run need explaining.
play_show() {
  local step status
  "$build/quillmoor" --stats >"$work/stats$1.txt" 2>"$work/show$1.err" &
  show=$!
  find_window 30 >/dev/null || { note "FAILED: no window"; return 1; }
  wait_still_picture || { note "FAILED: the floppy never stood on the screen"; return 1; }
  for step in "${schedule[@]}"; do
    sleep "$(awk -v s="${step%% *}" -v p="$phase_step" 'BEGIN{print s - 0.1 + p}')"
    release "${step#* }"
  done
  sleep 1.1 # the last release's second is recorded
  xdotool key Escape
  wait_gone "$show" 10
  wait "$show"
  status=$?
  show=""
  check "the show exits 0 after Escape (got $status)" '[ $status -eq 0 ]'
  grep -E '^(clock_gap_ms|renderer)=' "$work/stats$1.txt" | sed 's/^/space_latency: --stats: /'
}

trap cleanup EXIT
start_x_server 640x480
start_pulse_server || { note "FAILED: the PulseAudio daemon did not start"; exit 1; }
start_screen_recording "$work/screen.nut" || { note "FAILED: the screen recording did not start"; exit 1; }
paint_root white
sleep 0.3
paint_root black
sleep 0.3
# Two showings: the median of some twenty releases moves by a few ms from
# run to run, well inside the 17 ms of a frame.
for showing in 1 2; do play_show $showing || exit 1; done
stop_av_recording

grab_figures "$work/screen.nut" >"$work/grabs"
while read -r before after colour; do
  check "the recording's stamps agree with the wall clock (a $colour paint)" 'paint_seen $before $after $colour'
done <"$work/paints"
# A grabber that stopped would read as releases that changed nothing; one
# that stalled on a busy machine lengthens latencies by its longest hole.
last_grab=$(tail -n 1 "$work/grabs" | cut -d' ' -f1)
last_release=$(tail -n 1 "$work/releases" | cut -d' ' -f1)
check "the recording runs a second past the last release" \
  'awk -v g="${last_grab:-0}" -v r="$last_release" "BEGIN{exit !(g > r + 1)}"'
awk 'NR > 1 && $1 - t > hole {hole = $1 - t} {t = $1}
  END {printf "space_latency: longest gap between grabs %.1f ms\n", hole * 1000}' "$work/grabs"
awk -f "$here/space_latency.awk" "$work/releases" "$work/grabs" >"$work/latencies"
sed 's/^/space_latency: /' "$work/latencies"
median=$(sed -n 's/^median_ms=\([0-9.]*\).*/\1/p' "$work/latencies")
check "every measured release brought its picture within 1 s and before the next one" \
  '! grep -q "latency_ms=none" "$work/latencies"'
check "median latency ${median:-?} ms within $bound ms" \
  '[ -n "$median" ] && awk -v m="$median" -v b="$bound" "BEGIN{exit !(m <= b)}"'
exit $fail
