# Sourced, not run: a PulseAudio daemon of the caller's own, with a null sink
# as its default sink, so a program's sound can be recorded from the sink's
# monitor on a machine with no sound card and beside other users' daemons.
#
#   start_pulse_server      starts it; exports PULSE_SERVER (and the runtime
#                           paths), so every client started afterwards from
#                           this shell (SDL, ffmpeg -f pulse, ffplay,
#                           Chromium, Firefox) plays into the null sink; sets
#                           pulse_sink (the sink's name) and pulse_monitor
#                           (its monitor source, for ffmpeg -f pulse -i).
#                           Returns 1 if the daemon does not answer in 10 s.
#   stop_pulse_server       ends that daemon and removes its folder.
#   restart_pulse_server    kills that daemon as a crash would (SIGKILL) and
#                           starts a new one on the same socket, as a
#                           desktop's sound server comes back; returns 1 if
#                           it does not answer in 10 s.
#   pulse_underrun_times FROM TO
#                           prints, one a line, when a client's stream ran
#                           dry between FROM and TO (date +%s.%N, as are the
#                           times printed), as the daemon itself saw it: its
#                           debug log's "Implicit underrun" lines. A stream
#                           that ends (a player quits) runs dry too, hence
#                           the window.
#
# Nothing else is touched: the daemon's socket, state and cookie live in a
# fresh temporary folder, and its process id is the one this shell started.
pulse_sink=quillmoor_null
pulse_monitor=$pulse_sink.monitor

start_pulse_server() {
  pulse_dir=$(mktemp -d)
  mkdir -p "$pulse_dir/run" "$pulse_dir/state"
  export PULSE_RUNTIME_PATH=$pulse_dir/run PULSE_STATE_PATH=$pulse_dir/state
  export PULSE_SERVER=unix:$pulse_dir/native
  launch_pulse_daemon
}

restart_pulse_server() {
  kill -KILL "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  rm -f "$pulse_dir/native"
  launch_pulse_daemon
}

# The daemon itself, in the folder start_pulse_server made.
launch_pulse_daemon() {
  # HOME only for the daemon: its cookie and configuration stay in the folder.
  HOME=$pulse_dir pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes --log-target=file:"$pulse_dir/log" --log-level=debug --log-time=1 \
    -L "module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=$pulse_sink rate=44100 channels=2" \
    -L "module-always-sink" >/dev/null 2>&1 &
  pulse_pid=$!
  pulse_started=$(date +%s.%N) # the log's times count from about here
  local _
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl set-default-sink "$pulse_sink" >/dev/null 2>&1 || return 1
}

stop_pulse_server() {
  if [ -n "${pulse_pid:-}" ]; then kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null || true; fi
  if [ -n "${pulse_dir:-}" ]; then rm -rf "$pulse_dir"; fi
  pulse_pid="" pulse_dir=""
}

pulse_underrun_times() {
  awk -v from="$1" -v to="$2" -v started="$pulse_started" '
    /Implicit underrun of/ {
      t = $0; sub(/^\( */, "", t); sub(/\|.*/, "", t)
      if (started + t >= from + 0 && started + t < to + 0) printf "%.3f\n", started + t
    }' "$pulse_dir/log"
}
