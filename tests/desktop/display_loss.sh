#!/usr/bin/env bash
# The real quillmoor when its display goes away or was never there: the X
# server killed mid-show ends it with status 1 and one line on standard error
# (never a crash); no display at all gives the two window messages and status
# 1 instead of an unseen show; SIGTERM while a start-up error box is up gives
# the status OK would (1) and takes the box with it.
# DISPLAY_KILLS sets how many times the server is killed (default 6).
set -u
build=${1:?build dir}
bin="$build/quillmoor"
kills=${DISPLAY_KILLS:-6}
work=$(mktemp -d)
fail=0
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
note() { echo "display: $*"; }
check() { if eval "$2"; then note "ok: $1"; else note "FAILED: $1"; fail=1; fi; }
# Waits up to $2 seconds for process $1 to end, checking every 50 ms.
wait_gone() { local i; for i in $(seq $(($2 * 20))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done; return 1; }
millis() { echo $(($(date +%s%N) / 1000000)); }

# Starts an X server on a free display; sets display and xvfb.
. "$(dirname "$0")/x_server.bash" # find_error_box
start_x() {
  display=":$((200 + RANDOM % 400))"
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# 1. The server is killed mid-show, at moments spread over the first seconds,
#    by SIGTERM and SIGKILL in turn.
for i in $(seq "$kills"); do
  start_x || { note "FAILED: no X server"; fail=1; continue; }
  DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$bin" 2>"$work/err$i.txt" &
  pid=$!
  pids+=("$pid")
  DISPLAY=$display timeout 20 xdotool search --sync --name '^Quillmoor$' >/dev/null 2>&1
  sleep "$(awk -v i="$i" 'BEGIN { printf "%.2f", 0.1 + (i * 0.73) % 3 }')"
  signal=$([ $((i % 2)) -eq 0 ] && echo KILL || echo TERM)
  kill -"$signal" "$xvfb"
  wait_gone "$pid" 10
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  lines=$(grep -c . "$work/err$i.txt")
  check "kill $i (SIG$signal): status 1 (got $status)" '[ $status -eq 1 ]'
  check "kill $i: says the display was lost" 'grep -q "^Error: Lost the display$" "$work/err$i.txt"'
  check "kill $i: nothing else on standard error ($lines lines)" \
    '[ "$(grep -v -e "^CRITICAL: " -e "^Error: Lost the display$" "$work/err$i.txt" | grep -c .)" -eq 0 ]'
  wait "$xvfb" 2>/dev/null
done

# 2. No display: the two messages in order, status 1, no show run unseen.
start=$(millis)
env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/none.raw" \
  timeout 30 "$bin" 2>"$work/none.txt"
status=$?
elapsed=$(($(millis) - start))
note "no display ended after $elapsed ms"
check "no display: status 1 (got $status)" '[ $status -eq 1 ]'
check "no display: the full-screen message, then the window message" \
  '[ "$(grep -e "^Error: " "$work/none.txt" | tr "\n" "|")" = "Error: Can'"'"'t open in fullscreen mode|Error: Can'"'"'t open screen|" ]'

# 3. SIGTERM while the start-up error box is up: status 1, and the box is gone.
start_x || { note "FAILED: no X server"; exit 1; }
export DISPLAY=$display
SDL_AUDIODRIVER=nosuchdriver "$bin" 2>"$work/box.txt" &
pid=$!
pids+=("$pid")
box=$(find_error_box 10)
check "an Error box is shown" '[ -n "$box" ]'
kill -TERM "$pid"
wait_gone "$pid" 5
kill -KILL "$pid" 2>/dev/null
wait "$pid"
status=$?
check "SIGTERM with the box up: status 1 (got $status)" '[ $status -eq 1 ]'
gone=no
for _ in $(seq 40); do
  xwininfo -root -tree | grep -q '"Error"' || { gone=yes; break; }
  sleep 0.05
done
check "the box went with the program" '[ $gone = yes ]'
exit $fail
