#!/usr/bin/env bash
# The show on native Wayland with no GPU: Debian's weston (its X11 backend
# in an Xvfb, since the headless backend gives SDL no seat) at 800 x 600.
# SDL's Wayland driver has no plain window surface; the show must still open
# full screen, draw (the disk intro, sampled from weston's output), take
# Space and Escape through the compositor, and exit 0.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name=wayland
here=$(cd "$(dirname "$0")" && pwd)
. "$here/helpers.bash"
command -v weston >/dev/null || { note "SKIPPED: no weston (make test installs it)"; exit 77; }
work=$(mktemp -d)
chmod 700 "$work"
trap 'kill "${weston:-0}" 2>/dev/null; wait "${weston:-0}" 2>/dev/null; stop_x_server; rm -rf "$work"' EXIT
start_x_server 1024x768
XDG_RUNTIME_DIR=$work weston --backend=x11-backend.so --socket=quillmoor-wl --width=800 --height=600 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do [ -S "$work/quillmoor-wl" ] && break; sleep 0.1; done
output=""
for _ in $(seq 50); do
  output=$(xwininfo -root -tree 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}')
  [ -n "$output" ] && break
  sleep 0.1
done
check "weston runs, its output a window on the X server" '[ -S "$work/quillmoor-wl" ] && [ -n "$output" ]'

# The mean colour of the output's middle, as ImageMagick reads the window.
middle() { import -window "$output" -crop 200x150+300+225 +repage -format '%[fx:mean]' info: 2>/dev/null; }

XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=quillmoor-wl SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE=/dev/null "$bin" --stats >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
sleep 4
check "the show opens on Wayland and runs" 'kill -0 $pid 2>/dev/null'
drawn=$(middle)
check "the disk intro is drawn into weston's output (mean ${drawn:-none})" \
  'awk "BEGIN{exit !(${drawn:-0} > 0.05)}"'
# Keys go to weston's window as a viewer's would (XTEST), and on to the show.
xdotool windowfocus "$output" 2>/dev/null
xdotool key space 2>/dev/null
sleep 2
check "still running after Space" 'kill -0 $pid 2>/dev/null'
xdotool key Escape 2>/dev/null
ended=no
wait_gone $pid 10 && ended=yes
[ $ended = yes ] || kill -KILL $pid
wait $pid
status=$?
check "Escape ends it with status 0 (got $status)" '[ $ended = yes ] && [ $status -eq 0 ]'
check "it never said it could not open" '! grep -q "^Error" "$work/err.txt"'
renderer=$(sed -n 's/^renderer=//p' "$work/out.txt")
check "a path was reported (${renderer:-none})" '[ -n "$renderer" ]'
[ $fail = 0 ] || cat "$work/err.txt" "$work/weston.log"
exit $fail
