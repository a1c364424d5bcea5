# Sourced, not run: a PipeWire sound server of the caller's own (pipewire,
# the wireplumber session manager and pipewire-pulse), with a null sink as
# its default sink, as most desktops now have in place of PulseAudio.
#
#   start_pipewire_server QUANTUM
#                           starts it with the graph's quantum held at
#                           QUANTUM frames (at 48000 Hz); exports PULSE_SERVER
#                           (pipewire-pulse's socket, for SDL's pulseaudio
#                           driver, ffmpeg -f pulse, pactl) and
#                           PIPEWIRE_RUNTIME_DIR and PIPEWIRE_REMOTE (for
#                           native clients such as SDL's pipewire driver);
#                           its sink has pulse_server.bash's names
#                           (pulse_sink, pulse_monitor), so av_record.bash
#                           records it unchanged. Returns 1 if it does not
#                           answer in 10 s.
#   stop_pipewire_server    ends all of it, removes its folder and puts back
#                           the caller's PULSE_SERVER and PIPEWIRE_*.
#   alsa_through_pulse_env DIR
#                           writes an ALSA configuration in DIR whose default
#                           PCM is the pulse plugin (libasound2-plugins) on
#                           the current PULSE_SERVER, and prints the
#                           assignment under which a program started with
#                           SDL_AUDIODRIVER=alsa plays through it.
#
# Nothing of the machine's or the user's is touched: sockets, configuration,
# state and a private session bus live in a fresh temporary folder, no real
# device is opened (the ALSA, Bluetooth and camera monitors are off), and the
# processes are the ones this shell started. It can be sourced beside
# pulse_server.bash; the two share only the sink's names.
pulse_sink=quillmoor_null
pulse_monitor=$pulse_sink.monitor
pipewire_pids=()

start_pipewire_server() {
  local quantum=$1 conf _
  # What the caller had, for stop_pipewire_server to put back: a server
  # started before this one (pulse_server.bash's) goes on being the one
  # that clients find.
  pipewire_caller_env=$(export -p | grep -E '^declare -x (PULSE_SERVER|PIPEWIRE_RUNTIME_DIR|PIPEWIRE_REMOTE)=' |
    sed 's/^declare -x/declare -gx/')
  pipewire_dir=$(mktemp -d)
  pipewire_pids=()
  mkdir -p "$pipewire_dir/run/pulse" "$pipewire_dir/state" \
    "$pipewire_dir/config/pipewire/pipewire.conf.d" \
    "$pipewire_dir/config/wireplumber/main.lua.d" "$pipewire_dir/config/wireplumber/bluetooth.lua.d"
  conf=$pipewire_dir/config
  # min = max = default: no client's latency request moves the quantum
  # (vm.overrides, which raises the minimum under a hypervisor, too).
  cat >"$conf/pipewire/pipewire.conf.d/quillmoor.conf" <<EOF
context.properties = {
  default.clock.rate = 48000
  default.clock.quantum = $quantum
  default.clock.min-quantum = $quantum
  default.clock.max-quantum = $quantum
  vm.overrides = { default.clock.min-quantum = $quantum }
}
context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = $pulse_sink
      node.description = $pulse_sink
      media.class = Audio/Sink
      audio.position = [ FL FR ]
      monitor.channel-volumes = true
    }
  }
]
EOF
  echo 'alsa_monitor.enabled = false v4l2_monitor.enabled = false libcamera_monitor.enabled = false' \
    >"$conf/wireplumber/main.lua.d/51-quillmoor.lua"
  echo 'bluez_monitor.enabled = false' >"$conf/wireplumber/bluetooth.lua.d/51-quillmoor.lua"
  # The daemons see only the folder; the caller's shell gets the sockets.
  # wireplumber will not run without a session bus, and with none at hand
  # libdbus would launch one of its own on $DISPLAY and leave it behind.
  local env=(env -u DISPLAY -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u PIPEWIRE_REMOTE
    DBUS_SESSION_BUS_ADDRESS="unix:path=$pipewire_dir/run/bus"
    HOME="$pipewire_dir" XDG_RUNTIME_DIR="$pipewire_dir/run" PIPEWIRE_RUNTIME_DIR="$pipewire_dir/run"
    XDG_CONFIG_HOME="$conf" XDG_STATE_HOME="$pipewire_dir/state" XDG_DATA_HOME="$pipewire_dir/state")
  # The bus has no service folders, so nothing a daemon asks for on it
  # (the portals, say) is started behind the caller's back.
  cat >"$pipewire_dir/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$pipewire_dir/run/bus</listen>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
EOF
  "${env[@]}" dbus-daemon --config-file="$pipewire_dir/bus.conf" --nofork --nopidfile \
    >"$pipewire_dir/dbus.log" 2>&1 &
  pipewire_pids+=($!)
  for _ in $(seq 100); do [ -S "$pipewire_dir/run/bus" ] && break; sleep 0.1; done
  "${env[@]}" pipewire >"$pipewire_dir/pipewire.log" 2>&1 &
  pipewire_pids+=($!)
  "${env[@]}" wireplumber >"$pipewire_dir/wireplumber.log" 2>&1 &
  pipewire_pids+=($!)
  "${env[@]}" pipewire-pulse >"$pipewire_dir/pipewire-pulse.log" 2>&1 &
  pipewire_pids+=($!)
  export PIPEWIRE_RUNTIME_DIR=$pipewire_dir/run PIPEWIRE_REMOTE=pipewire-0
  export PULSE_SERVER=unix:$pipewire_dir/run/pulse/native
  # Up once wireplumber has made the sink the default; it is then set as
  # the chosen one too, so that it stays so if a test adds a sink.
  for _ in $(seq 100); do
    if pactl info 2>/dev/null | grep -q "^Default Sink: $pulse_sink\$"; then
      pactl set-default-sink "$pulse_sink" >/dev/null 2>&1
      return
    fi
    sleep 0.1
  done
  return 1
}

stop_pipewire_server() {
  if [ ${#pipewire_pids[@]} -gt 0 ]; then
    kill "${pipewire_pids[@]}" 2>/dev/null
    wait "${pipewire_pids[@]}" 2>/dev/null || true
  fi
  if [ -n "${pipewire_dir:-}" ]; then
    rm -rf "$pipewire_dir"
    unset PULSE_SERVER PIPEWIRE_RUNTIME_DIR PIPEWIRE_REMOTE
    eval "$pipewire_caller_env"
  fi
  pipewire_pids=() pipewire_dir=""
}

# Read after ALSA's own alsa.conf (which the variable otherwise replaces),
# so only the default device changes.
alsa_through_pulse_env() {
  cat >"$1/asound.conf" <<EOF
pcm.!default { type pulse server "$PULSE_SERVER" }
ctl.!default { type pulse server "$PULSE_SERVER" }
EOF
  echo "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$1/asound.conf"
}
