#!/usr/bin/env bash
# The show and a sound server that stops answering: with its PulseAudio
# daemon stopped (SIGSTOP), Escape and SIGTERM still end the show within
# 2.5 s, with status 0, however long the server stays stopped. (A server
# that dies and comes back is tests/sync/restart_sync.sh.)
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name="sound server"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/helpers.bash"
. "$here/../sync/pulse_server.bash"
command -v pulseaudio >/dev/null || { note "SKIPPED: no pulseaudio (make test installs it)"; exit 77; }
work=$(mktemp -d)
trap 'kill -CONT "${pulse_pid:-0}" 2>/dev/null; stop_pulse_server; stop_x_server; rm -rf "$work"' EXIT
start_x_server 800x600
start_pulse_server || { note "FAILED: the PulseAudio daemon did not answer"; exit 1; }

for how in Escape TERM; do
  SDL_AUDIODRIVER=pulseaudio "$bin" --window 2>"$work/err.txt" &
  pid=$!
  win=$(find_window 30)
  check "$how: the window appears" '[ -n "$win" ]'
  for _ in $(seq 50); do pactl list short sink-inputs | grep -q . && break; sleep 0.1; done
  sleep 1
  kill -STOP "$pulse_pid"
  sleep 1.5
  asked=$(millis)
  if [ "$how" = Escape ]; then xdotool key --window "$win" Escape 2>/dev/null; else kill -TERM "$pid"; fi
  ended=no
  wait_gone "$pid" 5 && ended=yes
  took=$(($(millis) - asked))
  [ $ended = yes ] || kill -KILL "$pid"
  wait "$pid"
  status=$?
  kill -CONT "$pulse_pid"
  check "$how with the server stopped: the show ends within 2.5 s (took $took ms)" '[ $ended = yes ] && [ $took -le 2500 ]'
  check "$how with the server stopped: status 0 (got $status)" '[ $status -eq 0 ]'
  sleep 0.5
done
exit $fail
