# Sourced, not run: whether the machine stayed quiet while a test measured.
# Once a second it takes the CPU time the whole machine spent (/proc/stat)
# less the time the test's own processes spent (/proc/PID/stat, threads
# included): what everything else took. Beside it stall-watch (a thread at
# the audio thread's priority, waking every 2 ms) notes every moment the
# machine kept a ready thread from running for more than 5 ms: a host that
# lends its CPUs elsewhere does that without any process here being busy. A
# sound server can run dry under a neighbour's burst or such a stall however
# well the show behaves, so a claim about a quiet machine is only checked
# when it was one.
#
#   start_quiet_watch BUILD PID...
#                              starts watching in the background; the PIDs
#                              are the test's own processes (the show, the X
#                              server, the sound server, the recorder); BUILD
#                              holds stall-watch
#   stop_quiet_watch           ends it and sets busiest_other: the most CPU
#                              the other processes took in any one second, in
#                              percent of one core; stall_count: how many
#                              stalls over 5 ms there were; longest_stall:
#                              the longest, in ms (0: none)
#   stall_near T               prints the longest stall (ms, 0 if none) seen
#                              from a second before wall-clock time T (date
#                              +%s.%N) to half a second after (a stall is
#                              noted as it ends), after stop_quiet_watch
quiet_ticks() { # machine busy ticks, then the given processes' ticks
  local _ user nice system idle iowait irq softirq steal ours=0 p t
  read -r _ user nice system idle iowait irq softirq steal _ < /proc/stat
  for p in "$@"; do
    # utime and stime: fields 14 and 15, 12 and 13 after "pid (name) "
    t=$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null | awk '{print $12 + $13}')
    ours=$((ours + ${t:-0}))
  done
  echo "$((user + nice + system + irq + softirq + steal)) $ours"
}

start_quiet_watch() {
  local build=$1
  shift
  stall_file=$(mktemp)
  "$build/stall-watch" > "$stall_file" &
  stall_pid=$!
  set -- "$@" "$stall_pid" # its own few wake-ups are not a neighbour's
  quiet_file=$(mktemp)
  echo 0 > "$quiet_file"
  (
    hz=$(getconf CLK_TCK) # ticks a second: 100 ticks in a second are one core
    prev=$(quiet_ticks "$@") most=0
    while sleep 1; do
      now=$(quiet_ticks "$@")
      other=$((((${now% *} - ${prev% *}) - (${now#* } - ${prev#* })) * 100 / hz))
      if [ "$other" -gt "$most" ]; then
        most=$other
        echo "$most" > "$quiet_file"
      fi
      prev=$now
    done
  ) &
  quiet_pid=$!
}

stop_quiet_watch() {
  [ -n "${quiet_pid:-}" ] || return 0
  kill "$quiet_pid" 2>/dev/null
  wait "$quiet_pid" 2>/dev/null || true
  busiest_other=$(cat "$quiet_file")
  rm -f "$quiet_file"
  quiet_pid=""
  kill "$stall_pid" 2>/dev/null
  wait "$stall_pid" 2>/dev/null || true
  stall_pid=""
  stalls=$(cat "$stall_file")
  rm -f "$stall_file"
  stall_count=$(grep -c . <<<"$stalls")
  longest_stall=$(awk '$2 > m { m = $2 } END { print m + 0 }' <<<"$stalls")
}

stall_near() {
  awk -v t="$1" '$1 <= t + 0.5 && $1 > t - 1 && $2 > m { m = $2 } END { print m + 0 }' <<<"$stalls"
}
