#!/usr/bin/env bash
# Full screen on a desktop of two monitors opens on the primary one, not on
# the one at (0, 0). Xvfb has a single RandR output (its --setmonitor
# monitors are not outputs, which is what SDL reads), so the X server here is
# Xorg with the dummy driver, whose outputs RandR can switch on: a 1024 x 768
# monitor at (0, 0) and an 800 x 600 primary to its right, at (1024, 0).
set -u
build=${1:?build dir}
bin="$build/quillmoor"
check_name="primary monitor"
. "$(dirname "$0")/helpers.bash"
for tool in Xorg xrandr; do
  command -v $tool >/dev/null || { note "SKIPPED: no $tool (make test installs it)"; exit 77; }
done
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || { note "SKIPPED: no dummy video driver"; exit 77; }
work=$(mktemp -d)
trap 'kill "${x_wm:-}" "${xorg:-}" 2>/dev/null; wait "${x_wm:-}" "${xorg:-}" 2>/dev/null; rm -rf "$work"' EXIT
cat >"$work/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1824 768
  EndSubSection
EndSection
EOF
number="$work/display"
Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts \
  -logfile "$work/xorg.log" 3>"$number" >/dev/null 2>&1 &
xorg=$!
for _ in $(seq 200); do [ -s "$number" ] && break; sleep 0.05; done
[ -s "$number" ] || { note "SKIPPED: Xorg does not start here (not root?)"; exit 77; }
export DISPLAY=":$(head -n 1 "$number")"
xrandr --output DUMMY0 --mode 1024x768 --pos 0x0
xrandr --addmode DUMMY1 800x600
xrandr --output DUMMY1 --mode 800x600 --pos 1024x0 --primary
monitors=$(xrandr --listmonitors)
check "two monitors, the primary at (1024, 0)" \
  'grep -q "+\*DUMMY1 800/[0-9]*x600/[0-9]*+1024+0" <<<"$monitors" && grep -q "+DUMMY0 1024/[0-9]*x768/[0-9]*+0+0" <<<"$monitors"'
start_window_manager

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" >/dev/null 2>"$work/err.txt" &
pid=$!
win=$(find_window 20)
check "the show's window appears" '[ -n "$win" ]'
# The disk intro's picture, once it shows.
for _ in $(seq 100); do
  import -window root "$work/root.png"
  [ "$(convert "$work/root.png" -crop 800x600+1024+0 -format '%[fx:mean > 0.05]' info:)" = 1 ] && break
  sleep 0.1
done
geometry=$(xdotool getwindowgeometry "$win" 2>/dev/null | tr -s ' \n' ' ')
check "it covers the primary monitor, 800x600 at (1024, 0) ($geometry)" \
  '[[ $geometry == *"Position: 1024,0 "*"Geometry: 800x600"* ]]'
drawn=$(convert "$work/root.png" -crop 800x600+1024+0 -format '%[fx:mean]' info:)
check "the picture is drawn on the primary monitor (mean $drawn)" 'awk "BEGIN{exit !($drawn > 0.05)}"'
other=$(convert "$work/root.png" -crop 1024x768+0+0 -format '%[fx:maxima]' info:)
check "the monitor at (0, 0) is left alone (brightest $other)" '[ "$other" = 0 ]'
end_with_escape $pid
check "Escape ends it with status 0 (got $status)" '[ $ended = yes ] && [ $status -eq 0 ]'
[ $fail = 0 ] || cat "$work/err.txt"
exit $fail
