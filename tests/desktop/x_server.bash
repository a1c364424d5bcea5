# Sourced through helpers.bash: an Xvfb screen of a given size with a window
# manager on it, as a desktop has, taken down when the script ends; and the
# show's windows on it.
# usage: start_x_server WIDTHxHEIGHT [DEPTH]   (depth 24 unless given)
# sets x_server (its pid), x_wm, x_display; exports DISPLAY
start_x_server() {
  local size=$1 depth=${2:-24} number
  # Xvfb picks a free display itself (-displayfd), so runs side by side never
  # meet on one server; the number is the first line it writes there.
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  x_server=$!
  for _ in $(seq 200); do [ -s "$number" ] && break; sleep 0.05; done
  x_display=":$(head -n 1 "$number")"
  rm -f "$number"
  export DISPLAY=$x_display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  start_window_manager
}

# openbox on $DISPLAY, as a desktop has; sets x_wm. It is up once it has
# claimed the screen.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  x_wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}

stop_x_server() {
  kill "${x_server:-}" "${x_wm:-}" 2>/dev/null
  wait "${x_server:-}" "${x_wm:-}" 2>/dev/null
  x_server="" x_wm=""
}

# The show's window id, or nothing after SECONDS (default 10). SDL may make
# a window and replace it at once (xdotool's --sync search then stops with
# BadWindow): a window counts once two searches a fifth of a second apart find it.
find_window() {
  local i w last=""
  for i in $(seq $(( ${1:-10} * 5 ))); do
    w=$(xdotool search --name '^Quillmoor$' 2>/dev/null | tail -n 1)
    if [ -n "$w" ] && [ "$w" = "$last" ] && xdotool getwindowgeometry "$w" >/dev/null 2>&1; then
      echo "$w"
      return 0
    fi
    last=$w
    sleep 0.2
  done
  return 1
}

# The start-up Error box's window id, or nothing after SECONDS (default 5).
# xdotool's name search does not see SDL's message box; the window tree does.
find_error_box() {
  local i box
  for i in $(seq $(( ${1:-5} * 10 ))); do
    box=$(xwininfo -root -tree | awk '/"Error"/{print $1; exit}')
    if [ -n "$box" ]; then echo "$box"; return 0; fi
    sleep 0.1
  done
  return 1
}
