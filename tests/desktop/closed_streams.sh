#!/usr/bin/env bash
# Started with standard output and standard error closed (quillmoor >&- 2>&-)
# on an 8-bit screen, where no window of the show can be made: the program
# must not hand descriptors 1 and 2 to the files it opens (the disk audio
# file, the X connection), or its error text goes into the X connection and
# it hangs. Here both descriptors stay on /dev/null, the start-up error
# boxes (full screen, then the fallback window) come and go as Return
# dismisses each, and it ends with status 1.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name="closed streams"
. "$(dirname "$0")/helpers.bash"
work=$(mktemp -d)
trap 'stop_x_server; rm -rf "$work"' EXIT
start_x_server 1024x768 8

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$bin" >&- 2>&- &
pid=$!
boxes=0 out="" err="" start=$(millis)
while kill -0 $pid 2>/dev/null && [ $(( $(millis) - start )) -lt 30000 ]; do
  box=$(xwininfo -root -tree 2>/dev/null | awk '/"Error"/{print $1; exit}')
  if [ -n "$box" ]; then
    if [ $boxes -eq 0 ]; then
      out=$(readlink "/proc/$pid/fd/1") err=$(readlink "/proc/$pid/fd/2")
    fi
    boxes=$((boxes + 1))
    xdotool key --window "$box" Return
  fi
  sleep 0.2
done
running=$(kill -0 $pid 2>/dev/null && echo yes || echo no)
if [ $running = yes ]; then
  kill -TERM $pid
  wait_gone $pid 5 || { note "it ignores SIGTERM too"; kill -KILL $pid; }
fi
wait $pid
status=$?
check "standard output and error are /dev/null at the first box ($out, $err)" \
  '[ "$out" = /dev/null ] && [ "$err" = /dev/null ]'
check "it ended by itself within 30 s" '[ $running = no ]'
check "error boxes were shown and dismissed ($boxes Returns)" '[ $boxes -ge 2 ]'
check "status 1 (got $status)" '[ $status -eq 1 ]'
exit $fail
