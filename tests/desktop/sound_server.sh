#!/usr/bin/env bash
# The show and a sound server that stops answering: with its server stopped
# (SIGSTOP), Escape and SIGTERM still end the show within 2.5 s, with status
# 0, however long the server stays stopped. On a PulseAudio daemon and on
# PipeWire (through its pulse server, and natively), each of the test's own;
# through the show's own PulseAudio output (what it picks when the viewer
# names no driver) and through SDL's drivers.
# (A server that dies and comes back is tests/sync/restart_sync.sh.)
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name="sound server"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/helpers.bash"
. "$here/../sync/pulse_server.bash"
. "$here/../sync/pipewire_server.bash"
command -v pulseaudio >/dev/null || { note "SKIPPED: no pulseaudio (make test installs it)"; exit 77; }
work=$(mktemp -d)
stopped=()
cleanup() {
  [ ${#stopped[@]} -gt 0 ] && kill -CONT "${stopped[@]}" 2>/dev/null
  stop_pipewire_server
  stop_pulse_server
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT
start_x_server 800x600

# $1 the stack's name, $2 SDL's driver ("": none named, the show picks), then
# the server's processes to stop.
hung_server() {
  local stack=$1 driver=$2 how pid win took ended status p
  shift 2
  for how in Escape TERM; do
    SDL_AUDIODRIVER=$driver "$bin" --window 2>"$work/err.txt" &
    pid=$!
    win=$(find_window 30)
    check "$stack, $how: the window appears" '[ -n "$win" ]'
    sleep 2 # the sound plays
    stopped=()
    for p in "$@"; do kill -0 "$p" 2>/dev/null && stopped+=("$p"); done
    kill -STOP "${stopped[@]}"
    sleep 1.5
    asked=$(millis)
    if [ "$how" = Escape ]; then xdotool key --window "$win" Escape 2>/dev/null; else kill -TERM "$pid"; fi
    ended=no
    wait_gone "$pid" 5 && ended=yes
    took=$(($(millis) - asked))
    [ $ended = yes ] || kill -KILL "$pid"
    wait "$pid"
    status=$?
    kill -CONT "${stopped[@]}"
    stopped=()
    check "$stack, $how with the server stopped: the show ends within 2.5 s (took $took ms)" \
      '[ $ended = yes ] && [ $took -le 2500 ]'
    check "$stack, $how with the server stopped: status 0 (got $status)" '[ $status -eq 0 ]'
    sleep 0.5
  done
}

start_pulse_server || { note "FAILED: the PulseAudio daemon did not answer"; exit 1; }
hung_server "PulseAudio, the show's own output" "" "$pulse_pid"
hung_server "PulseAudio, SDL's driver" pulseaudio "$pulse_pid"
stop_pulse_server
# A server of its own for each way in, started once more if it does not
# answer at first (its session bus and three daemons start in turn).
pipewire_case() {
  start_pipewire_server 1024 || { stop_pipewire_server; start_pipewire_server 1024; } ||
    { note "FAILED: the PipeWire server did not answer"; fail=1; return; }
  hung_server "$@" "${pipewire_pids[@]}"
  stop_pipewire_server
}
if command -v pipewire >/dev/null && command -v wireplumber >/dev/null; then
  pipewire_case "PipeWire's pulse server, the show's own output" ""
  pipewire_case "PipeWire's pulse server, SDL's driver" pulseaudio
  pipewire_case PipeWire pipewire
else
  note "no PipeWire here (make test installs it): its cases are not tried"
fi
exit $fail
