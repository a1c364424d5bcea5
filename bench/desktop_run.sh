#!/usr/bin/env bash
# One run of the real quillmoor under Xvfb with a window manager: the intros
# are cut short with Space, the show plays for SECONDS, Escape ends it, and
# the program's --stats lines are printed, followed by the X server's own
# CPU share over the same time. Optional SHOT: a screenshot of the desktop
# taken SHOT_AT seconds into the show.
# usage: desktop_run.sh BUILD WIDTHxHEIGHT gpu|software|auto SECONDS [SHOT [SHOT_AT]]
set -u
build=${1:?build dir}
size=${2:?size}
path=${3:?path}
seconds=${4:?seconds}
shot=${5:-}
shot_at=${6:-5}
. "$(dirname "$0")/../tests/desktop/helpers.bash"
trap stop_x_server EXIT
start_x_server "$size"
[ "$path" = auto ] && unset QUILLMOOR_PRESENT || export QUILLMOOR_PRESENT=$path
out=$(mktemp)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/quillmoor" --stats >"$out" 2>/dev/null &
pid=$!
win=$(find_window)
if [ -z "$win" ]; then
  echo "no window appeared" >&2
  kill $pid 2>/dev/null
  exit 1
fi
# The disk intro, then the loading phase, each cut short by a released Space.
sleep 1.5
xdotool key space
sleep 1
xdotool key space
sleep 0.5
ticks() { awk '{print $14 + $15}' "/proc/$x_server/stat"; }
x0=$(ticks)
t0=$(date +%s%N)
if [ -n "$shot" ]; then
  sleep "$shot_at"
  import -window root "$shot"
  sleep "$(awk -v s="$seconds" -v a="$shot_at" 'BEGIN{print (s > a) ? s - a : 0}')"
else
  sleep "$seconds"
fi
x1=$(ticks)
t1=$(date +%s%N)
xdotool key Escape
wait_gone $pid 5
wait $pid
status=$?
cat "$out"
rm -f "$out"
awk -v d=$((x1 - x0)) -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" \
  'BEGIN{printf "xserver_cpu_percent=%.1f\n", 100 * d / hz / (t / 1e9)}'
exit $status
