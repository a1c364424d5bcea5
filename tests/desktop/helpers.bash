# Sourced by the desktop tests, the desktop benchmark and the release checks
# (not a test by itself): how a script reports, waits and gets an X server.
#
#   check_name=NAME; . tests/desktop/helpers.bash
#   check "what is true" 'shell condition'    # prints "NAME: ok: ..." or "NAME: FAILED: ...", sets fail=1
#   wait_gone PID SECONDS                      # true once PID has ended
#   end_with_escape PID                        # Escape, then ended=yes|no and status
#   start_x_server WIDTHxHEIGHT [DEPTH]        # Xvfb with a window manager, DISPLAY exported
fail=0

note() { echo "${check_name:-check}: $*"; }

check() { if eval "$2"; then note "ok: $1"; else note "FAILED: $1"; fail=1; fi; }

# Waits up to $2 seconds for process $1 to end, checking every 50 ms.
wait_gone() { local i; for i in $(seq $(( $2 * 20 ))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done; return 1; }

# Presses Escape for the show $1 (a child of this shell) and waits up to 10 s
# for it to end, killing it after that; sets ended (yes or no) and status.
end_with_escape() {
  xdotool key Escape 2>/dev/null
  ended=no
  wait_gone "$1" 10 && ended=yes
  [ $ended = yes ] || kill -KILL "$1"
  wait "$1"
  status=$?
}

millis() { echo $(( $(date +%s%N) / 1000000 )); }

. "$(dirname "${BASH_SOURCE[0]}")/x_server.bash"
