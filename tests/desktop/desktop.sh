#!/usr/bin/env bash
# The real quillmoor on an X server (Xvfb with a window manager) and SDL's
# disk audio driver: it starts full screen, draws, answers Space and Escape,
# leaves the desktop's mode alone, and reports start-up failures.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
work=$(mktemp -d)
check_name=desktop
. "$(dirname "$0")/helpers.bash"

start_x_server 1280x1024
trap 'stop_x_server; rm -rf "$work"' EXIT
mode_before=$(xdpyinfo | awk '/dimensions:/{print $2}')

# 1. Starts, draws something that is not black, Space is taken, Escape exits 0 promptly.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$bin" 2>"$work/err.txt" &
pid=$!
win=$(find_window)
check "window titled Quillmoor appears" '[ -n "$win" ]'
geometry=$(xdotool getwindowgeometry "$win" 2>/dev/null | awk '/Geometry/{print $2}')
check "window covers the screen ($geometry)" '[ "$geometry" = "1280x1024" ]'
sleep 2
import -window root "$work/shot.png"
[ -n "${QUILLMOOR_SHOT:-}" ] && cp "$work/shot.png" "$QUILLMOOR_SHOT"
mean=$(convert "$work/shot.png" -colorspace gray -format '%[fx:mean]' info:)
check "the screen is not black (mean $mean)" 'awk "BEGIN{exit !($mean > 0.02)}"'
xdotool key space
sleep 0.3
check "still running after Space" 'kill -0 $pid 2>/dev/null'
start=$(date +%s%N)
xdotool key Escape
wait_gone $pid 5
wait $pid
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
check "Escape exits with status 0 (got $status)" '[ $status -eq 0 ]'
check "Escape exits promptly (${elapsed} ms)" '[ $elapsed -lt 2000 ]'
check "sound was written" '[ -s "$work/out.raw" ]'
check "the desktop mode is untouched" '[ "$(xdpyinfo | awk "/dimensions:/{print \$2}")" = "$mode_before" ]'

# 2. No audio device, no display: the message goes to standard error, status 1.
env -u DISPLAY SDL_AUDIODRIVER=nosuchdriver timeout 10 "$bin" 2>"$work/err2.txt"
status=$?
check "no audio exits 1 (got $status)" '[ $status -eq 1 ]'
check "no audio says Can't sound initialize" 'grep -q "Can.t sound initialize" "$work/err2.txt"'
# ALSA says its own piece about a device it cannot open; the show's message
# says the same, and is all that reaches standard error.
env -u DISPLAY SDL_AUDIODRIVER=alsa AUDIODEV=quillmoor-no-such-pcm timeout 10 "$bin" 2>"$work/err2b.txt"
check "a refused ALSA device: only the show's message ($(tr '\n' '|' < "$work/err2b.txt"))" \
  '[ "$(cat "$work/err2b.txt")" = "Error: Can'"'"'t sound initialize" ]'

# 3. The same with a display: a message box that OK dismisses.
SDL_AUDIODRIVER=nosuchdriver "$bin" 2>"$work/err3.txt" &
pid=$!
box=$(find_error_box 5)
check "an Error box is shown" '[ -n "$box" ]'
[ -n "$box" ] && xdotool key --window "$box" Return
wait_gone $pid 5
kill $pid 2>/dev/null
wait $pid
status=$?
check "after the box, exit status 1 (got $status)" '[ $status -eq 1 ]'
check "no window of the show was opened" '! grep -q "fullscreen" "$work/err3.txt"'

# 4. SIGTERM ends the show through its exit sequence, status 0.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out2.raw" "$bin" 2>/dev/null &
pid=$!
find_window >/dev/null
kill -TERM $pid
wait_gone $pid 5
wait $pid
status=$?
check "SIGTERM exits 0 (got $status)" '[ $status -eq 0 ]'
exit $fail
