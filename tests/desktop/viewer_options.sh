#!/usr/bin/env bash
# The desktop program's viewer options on an X server with a window manager:
# bad options end before anything opens, --window plays in an ordinary window
# with the same sharp 4:3 picture, --help and --version answer and end.
set -u
build=${1:?build dir}
bin="$build/quillmoor"
work=$(mktemp -d)
check_name="viewer options"
. "$(dirname "$0")/helpers.bash"
# import waits for a click when it has no window: never let it.
shot() { timeout 10 import -window "$1" "$2" || rm -f "$2"; }

# 1. Without any display or sound: bad options give the usage and status 2,
#    and nothing is tried (no start-up message of the show appears).
for args in "--bogus" "--window 0" "--window 5" "--window x" "--window=" "--stats --nope"; do
  # shellcheck disable=SC2086
  env -u DISPLAY SDL_AUDIODRIVER=nosuchdriver timeout 5 "$bin" $args >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  check "'$args' exits 2 (got $status)" '[ $status -eq 2 ]'
  check "'$args' prints the usage on standard error only" 'grep -q "^usage: quillmoor" "$work/err.txt" && [ ! -s "$work/out.txt" ]'
  check "'$args' opens nothing" '! grep -q "Can.t" "$work/err.txt"'
done
env -u DISPLAY "$bin" --help >"$work/help.txt"
check "--help exits 0 with usage and keys" '[ $? -eq 0 ] && grep -q "^usage:" "$work/help.txt" && grep -q Escape "$work/help.txt"'
version=$(env -u DISPLAY "$bin" --version)
check "--version names the VERSION file's version ($version)" \
  '[[ "$version" == "quillmoor $(head -n 1 "${QUILLMOOR_SOURCE:-.}/VERSION") (built "* ]]'

# 2. A window of 640 x 480 times the scale, on a desktop that has room.
start_x_server 1600x1200
trap 'stop_x_server; rm -rf "$work"' EXIT
for scale in 1 2; do
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" --window $scale 2>"$work/err.txt" &
  pid=$!
  win=$(find_window)
  check "scale $scale: window appears" '[ -n "$win" ]'
  sleep 1.5
  geometry=$(xdotool getwindowgeometry "$win" 2>/dev/null | awk '/Geometry/{print $2}')
  check "scale $scale: window is $((640 * scale))x$((480 * scale)) (got $geometry)" \
    '[ "$geometry" = "$((640 * scale))x$((480 * scale))" ]'
  position=$(xdotool getwindowgeometry "$win" 2>/dev/null | awk '/Position/{print $2}')
  check "scale $scale: not at the top-left corner like the fallback ($position)" '[ "${position%%,*}" -gt 0 ]'
  check "scale $scale: not kept above others" '! xprop -id "$win" _NET_WM_STATE | grep -q ABOVE'
  shot "$win" "$work/win$scale.png"
  [ -n "${QUILLMOOR_SHOT_DIR:-}" ] && cp "$work/win$scale.png" "$QUILLMOOR_SHOT_DIR/window$scale.png"
  mean=$(convert "$work/win$scale.png" -colorspace gray -format '%[fx:mean]' info:)
  check "scale $scale: the window shows the picture (mean $mean)" 'awk "BEGIN{exit !($mean > 0.02)}"'
  # To the focused window: with --window, xdotool looks the window up again
  # between press and release, and a show that ends at once on the press
  # leaves Escape held in the X server for the next run.
  xdotool key Escape
  wait_gone $pid 5
  wait $pid
  status=$?
  check "scale $scale: Escape exits 0 (got $status)" '[ $status -eq 0 ]'
done

# 3. Resized to a wide shape, the picture stays 4:3 in the middle, black at the sides.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" --window 1 2>"$work/err.txt" &
pid=$!
win=$(find_window)
sleep 1
# From the left edge: the window manager shrinks a window that would reach
# past the screen's right edge (centred at x 480, 1200 wide would).
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1200 480
sleep 1
shot "$win" "$work/wide.png"
size=$(identify -format '%wx%h' "$work/wide.png")
check "resized window is 1200x480 ($size)" '[ "$size" = "1200x480" ]'
left=$(convert "$work/wide.png" -crop 270x480+0+0 -format '%[fx:maxima.intensity]' info: 2>/dev/null || echo 1)
right=$(convert "$work/wide.png" -crop 270x480+930+0 -format '%[fx:maxima.intensity]' info: 2>/dev/null || echo 1)
middle=$(convert "$work/wide.png" -crop 640x480+280+0 -colorspace gray -format '%[fx:mean]' info:)
check "bars left and right are black ($left, $right)" 'awk "BEGIN{exit !($left == 0 && $right == 0)}"'
check "the 4:3 middle shows the picture (mean $middle)" 'awk "BEGIN{exit !($middle > 0.02)}"'
xdotool key Escape
wait_gone $pid 5
wait $pid
check "Escape exits 0 after a resize" '[ $? -eq 0 ]'
exit $fail
