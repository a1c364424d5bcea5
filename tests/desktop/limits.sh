#!/usr/bin/env bash
# Limits end start-up cleanly: a thread or memory that the system will not
# give is an error message and status 1, never an abort (134) or a crash.
# No display, so each message goes to standard error, and SDL's disk audio
# driver, so no sound server is needed; each case runs under its limit in a
# subshell, at a range of sizes so that one of them lands on the step the
# case is about.
#   threads: `ulimit -u` as the user nobody (root ignores it); with two
#            threads allowed, the music's decoder is the one refused.
#   memory:  `ulimit -v`; somewhere in the range an allocation of the
#            show's own fails and says so.
set -u
build=$(cd "${1:?build dir}" && pwd)
bin="$build/quillmoor"
check_name=limits
. "$(dirname "$0")/helpers.bash"
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
quiet_sound=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)

# Runs the show with "$@" before it (a limit), records status and message.
run_limited() {
  "$@" > /dev/null 2> "$work/err.txt"
  status=$?
  said=$(grep '^Error: ' "$work/err.txt" | head -n 1)
}

if setpriv --reuid=65534 --regid=65534 --clear-groups -- test -x "$bin" 2>/dev/null; then
  music=no
  for n in 1 2 3 4 5 6; do
    run_limited setpriv --reuid=65534 --regid=65534 --clear-groups -- "${quiet_sound[@]}" \
      bash -c "ulimit -u $n && exec \"\$0\" --window" "$bin"
    check "$n threads: status 1 with an error message (status $status, '$said')" '[ $status -eq 1 ] && [ -n "$said" ]'
    [ "$said" = "Error: Can't load music" ] && music=yes
  done
  check "with too few threads the music's decoder is refused as a failed load" '[ $music = yes ]'
else
  note "the user nobody cannot run $bin here: the thread limit is not tried"
fi

memory=no
for kb in $(seq 30000 2500 120000); do
  run_limited bash -c "ulimit -v $kb && exec \"\$@\"" limited "${quiet_sound[@]}" "$bin" --window
  # Below the size the libraries need the loader refuses to start (127): no show to test.
  [ $status -eq 127 ] && continue
  check "${kb} KB: status 1 with an error message (status $status, '$said')" '[ $status -eq 1 ] && [ -n "$said" ]'
  [ "$said" = "Error: Not enough memory" ] && memory=yes
done
check "somewhere in the range memory runs out in the show's own allocation, and says so" '[ $memory = yes ]'
exit $fail
