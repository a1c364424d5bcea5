# Sourced by the desktop scripts and the desktop benchmark (not a test by
# itself): an Xvfb screen of a given size with a window manager on it, as a
# desktop has, taken down when the script ends.
# usage: start_x_server WIDTHxHEIGHT FIRST_DISPLAY_NUMBER
start_x_server() {
  local size=$1 base=$2
  x_display=":$((base + RANDOM % 100))"
  Xvfb "$x_display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  x_server=$!
  export DISPLAY=$x_display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  x_wm=$!
  sleep 0.5
}

stop_x_server() {
  kill "${x_server:-}" "${x_wm:-}" 2>/dev/null
  wait "${x_server:-}" "${x_wm:-}" 2>/dev/null
  x_server="" x_wm=""
}
