#!/usr/bin/env bash
# quillmoor --stats on an X server: the lines it prints at the end have their
# format, a present held up (the process stopped for 0.4 s in the show)
# counts as late and as a stall of the sound clock, and without the option
# nothing is printed.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
work=$(mktemp -d)
check_name=stats
. "$(dirname "$0")/helpers.bash"
trap 'stop_x_server; rm -rf "$work"' EXIT
start_x_server 1280x1024

# $1: extra arguments. Cuts both intros short, lets the show run, stops the
# process once for 0.4 s, then ends it with Escape.
run() {
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" $1 >"$work/out.txt" 2>/dev/null &
  local pid=$!
  find_window 20 >/dev/null
  sleep 1.5
  xdotool key space
  sleep 1
  xdotool key space
  sleep 1
  kill -STOP $pid
  sleep 0.4
  kill -CONT $pid
  sleep 1
  xdotool key Escape
  wait_gone $pid 10
  wait $pid
}

run --stats
status=$?
check "--stats run exits 0 (got $status)" '[ $status -eq 0 ]'
slot='^slot=[0-9]+ scene=[A-Za-z]+Scene frames=[0-9]+ mean_interval_ms=[0-9]+\.[0-9]{3} p99_interval_ms=[0-9]+\.[0-9]{3} late=[0-9]+$'
tail='^(clock_gap_ms=[0-9]+\.[0-9] realigned=[0-9]+ stalls=[0-9]+ underruns=[0-9]+|output_lost=0 reopened=0|output=sdl-disk delay_ms=unreported|startup_ms=[0-9]+\.[0-9]|cpu_percent=[0-9]+\.[0-9]|renderer=(gpu|software)/[^ ]+|refresh_hz=[0-9]+)$'
check "at least one slot line" 'grep -Eq "$slot" "$work/out.txt"'
check "every line is a slot line, the sound clock's lines or one of the four closing figures" \
  '[ "$(grep -Evc "$slot|$tail" "$work/out.txt")" = 0 ]'
check "the four closing figures, in order, last" \
  '[ "$(tail -n 4 "$work/out.txt" | cut -d= -f1 | tr "\n" " ")" = "startup_ms cpu_percent renderer refresh_hz " ]'
late=$(awk -F'late=' '/^slot=/{n += $2} END{print n + 0}' "$work/out.txt")
check "the stopped present counts as late (late frames: $late)" '[ "$late" -ge 1 ]'
stalls=$(sed -n 's/^clock_gap_ms=.* stalls=\([0-9]*\) .*/\1/p' "$work/out.txt")
check "the stop shows as a stall of the sound clock (stalls: $stalls)" '[ "${stalls:-0}" -ge 1 ]'
underruns=$(sed -n 's/^clock_gap_ms=.* underruns=//p' "$work/out.txt")
check "and the output, stopped with it, ran dry once (underruns: $underruns)" '[ "${underruns:-0}" -eq 1 ]'
startup=$(awk -F= '/^startup_ms=/{print $2}' "$work/out.txt")
check "start-up time is positive ($startup ms)" 'awk "BEGIN{exit !($startup > 0)}"'

run ""
status=$?
check "without --stats exits 0 (got $status)" '[ $status -eq 0 ]'
check "without --stats nothing is printed" '[ ! -s "$work/out.txt" ]'
exit $fail
