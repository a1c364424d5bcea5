#!/usr/bin/env bash
# The desktop show built with a sanitizer (QUILLMOOR_SANITIZE=ON, or
# -fsanitize=thread in CMAKE_CXX_FLAGS) on an X server, its sound through a
# PulseAudio daemon of its own: a window, three skips, the daemon killed and
# a new one started (the show opens its output there again), a skip more,
# Escape; then a second showing whose daemon is stopped (SIGSTOP) before
# Escape. Both through the show's own PulseAudio output and through SDL's
# pulseaudio driver. Each must end with status 0 and no report: what the system's
# libraries do is suppressed by name (lsan.supp, tsan.supp), so anything
# left is ours. Skipped (77) in a build whose show has no sanitizer.
set -u
build=$(cd "${1:?build dir}" && pwd)
bin="$build/quillmoor"
check_name=sanitized_desktop
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../desktop/helpers.bash"
. "$here/../sync/pulse_server.bash"
cache="$build/CMakeCache.txt"
if grep -q '^QUILLMOOR_SANITIZE:BOOL=ON' "$cache" 2>/dev/null; then
  kind="AddressSanitizer and UBSan"
elif grep -q '^CMAKE_CXX_FLAGS:STRING=.*-fsanitize=thread' "$cache" 2>/dev/null; then
  kind="ThreadSanitizer"
else
  note "SKIPPED: the show in $build is built without a sanitizer"
  exit 77
fi
command -v pulseaudio >/dev/null || { note "SKIPPED: no pulseaudio (make test installs it)"; exit 77; }
work=$(mktemp -d)
trap 'kill -CONT "${pulse_pid:-0}" 2>/dev/null; stop_pulse_server; stop_x_server; rm -rf "$work"' EXIT
start_x_server 800x600
start_pulse_server || { note "FAILED: the PulseAudio daemon did not answer"; exit 1; }

# One showing through SDL's driver "$2" ("": the show's own output), ended
# by Escape after what "$1" does to the sound server; prints what the
# sanitizer reported and what it suppressed.
showing() {
  TSAN_OPTIONS=print_suppressions=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 SDL_AUDIODRIVER=$2 \
    "$bin" --window 1 </dev/null >/dev/null 2>"$work/err.txt" &
  pid=$!
  win=$(find_window 30)
  check "$kind, $1 (driver '$2'): the window appears" '[ -n "$win" ]'
  for _ in 1 2 3; do
    sleep 3
    xdotool key --window "$win" space 2>/dev/null
  done
  if [ "$1" = "server lost and back" ]; then
    restart_pulse_server || note "FAILED: the new PulseAudio daemon did not answer"
    back=no
    for _ in $(seq 100); do pactl list short sink-inputs | grep -q . && { back=yes; break; }; sleep 0.1; done
    check "$kind, $1 (driver '$2'): the show's sound is back on the new server" '[ $back = yes ]'
    sleep 2
    xdotool key --window "$win" space 2>/dev/null
    sleep 2
  else
    kill -STOP "$pulse_pid"
    sleep 1
  fi
  xdotool key --window "$win" Escape 2>/dev/null
  wait_gone "$pid" 60 || kill -KILL "$pid"
  wait "$pid"
  status=$?
  kill -CONT "$pulse_pid"
  reports=$(grep -E 'ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|runtime error:' "$work/err.txt" | sort | uniq -c)
  # LeakSanitizer's table of suppressions used, or ThreadSanitizer's list.
  suppressed=$(awk '/Suppressions used:|Matched [0-9]+ suppressions/{on=1; next}
    on && /^ *[0-9]+ /{printf "%s;", $0}' "$work/err.txt" | tr -s ' ')
  note "$1, driver '$2': suppressed: ${suppressed:-nothing}"
  check "$kind, $1 (driver '$2'): Escape ends the show with status 0 (got $status)" '[ $status = 0 ]'
  check "$kind, $1 (driver '$2'): nothing reported${reports:+: $reports}" '[ -z "$reports" ]'
  [ -z "$reports" ] || head -n 60 "$work/err.txt"
}

for driver in "" pulseaudio; do
  showing "server lost and back" "$driver"
  showing "server stopped" "$driver"
done
exit $fail
