#!/usr/bin/env bash
# SIGINT and SIGTERM are caught from the program's first step: one that
# arrives while start-up is still opening the audio output (here SDL's disk
# driver held on a FIFO nobody reads yet) ends the program through its exit
# sequence with status 0, not by the signal (130 or 143).
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name="early signal"
. "$(dirname "$0")/helpers.bash"
work=$(mktemp -d)
trap 'stop_x_server; rm -rf "$work"' EXIT
start_x_server 800x600

for signal in TERM INT; do
  fifo="$work/audio-$signal"
  mkfifo "$fifo"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$fifo" "$bin" 2>"$work/err.txt" &
  pid=$!
  # Blocked in opening the FIFO for writing: the audio device is not open yet.
  waiting=no
  for _ in $(seq 200); do
    case $(cat "/proc/$pid/wchan" 2>/dev/null) in wait_for_partner | fifo_open) waiting=yes; break ;; esac
    sleep 0.025
  done
  check "SIG$signal: start-up waits for the audio output" '[ $waiting = yes ]'
  kill -"$signal" $pid
  cat "$fifo" >/dev/null &
  reader=$!
  wait_gone $pid 10 || kill -KILL $pid
  wait $pid
  status=$?
  kill $reader 2>/dev/null
  wait $reader 2>/dev/null
  check "SIG$signal at start-up: status 0 (got $status)" '[ $status -eq 0 ]'
  check "SIG$signal at start-up: no window was left to open" '! grep -q "Can.t" "$work/err.txt"'
done
exit $fail
