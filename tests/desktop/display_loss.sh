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
check_name=display
. "$(dirname "$0")/helpers.bash"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; stop_x_server; rm -rf "$work"' EXIT

# 1. The server is killed mid-show, at moments spread over the first seconds,
#    by SIGTERM and SIGKILL in turn.
for i in $(seq "$kills"); do
  start_x_server 800x600
  xvfb=$x_server
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$bin" 2>"$work/err$i.txt" &
  pid=$!
  pids+=("$pid")
  find_window 20 >/dev/null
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
  stop_x_server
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
start_x_server 800x600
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
