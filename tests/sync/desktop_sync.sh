#!/usr/bin/env bash
# The desktop show keeps picture and sound together through a stop and a busy
# machine, measured from the real output as a viewer gets it: Xvfb, a
# PulseAudio daemon of our own with a null sink, and one ffmpeg recording
# the screen and the sink's monitor (tests/sync/*.bash). The pipeline is
# calibrated with a clip whose flash and click coincide, played in the same
# recording before the show (tests/sync/av_record.bash). Both intros
# are skipped with Space; at show time 5 s the show is stopped (SIGSTOP) for
# 3 s, and two busy loops run from then on. Sound minus picture at the
# flashes 23700, 27600 and 53900, less the calibration, must lie within
# +-50 ms.
#
# usage: desktop_sync.sh BUILD [MODE [STACK]]
#   whole: no stop and no load; every flash cue over the whole show, within
#   +-30 ms, and the sound server never runs dry of the show's sound
#   (whole_show_sync.sh; it needs a quiet machine, which the sync tests, run
#   one at a time, have). Whether it was quiet is measured too: a dry spell
#   when the machine itself stalled, or when other processes took more than a
#   quarter of a core in any second, is reported and not held against the
#   show.
#   restarted: no stop and no load; at show time 1 s the sound server is
#   killed and a new one started on the same socket. The show must open its
#   output there again (within 5 s) and rejoin with the music where the show
#   is: the three flashes within +-80 ms. The recorder goes with the old
#   server, so the show is measured in a second recording, with the
#   calibration of the first (recordings differ by up to 30 ms, hence the
#   wider bound), and --stats must count one loss and one reopening.
# STACK is the sound stack the show plays on, as a viewer's desktop has it;
# the show picks its output itself, as it does there, unless named:
#   pulse (the default): a PulseAudio daemon; the show's own output
#   sdl-pulse: the same daemon, SDL's pulseaudio driver named by the viewer
#   pipewire-512, pipewire-1024: PipeWire with pipewire-pulse, its quantum
#     held there; the show's own output through pipewire-pulse (make test
#     runs 1024; at 512 one cue in a whole show can still land 30 ms or more
#     out, so it is run by hand until that is found)
#   pipewire-native: PipeWire whose pulse server the show cannot reach (a
#     desktop without pipewire-pulse): the show falls through to its own
#     PipeWire output; the recorder still uses the pulse server (run by
#     hand, not by make test: from one whole show to the next the cues
#     moved together by up to 35 ms, the last fresh-clone run's sound
#     19-21 ms before the picture raw and 31-33 ms calibrated)
#   sdl-pipewire: the same, with SDL's pipewire driver named by the viewer
#   alsa: ALSA whose default device is its pulse plugin on a PulseAudio
#     daemon, with no sound server the show can reach itself: the show
#     falls through to its own ALSA output (run by hand, not by make test:
#     in a fresh-clone run the sound came 38-56 ms before the picture at
#     every cue of a whole show, and the plugin's reports in a stream's
#     first two seconds were seen to jump by 1.7 s)
#   sdl-alsa: the same, with SDL's alsa driver named by the viewer
# On the PipeWire stacks the server keeps no log of dry spells: the show's
# output reports them, and the count is shown, not judged.
set -u
build=${1:?build dir}
mode=${2:-stopped}
stack=${3:-pulse}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
fail=0
busy=()
note() { echo "desktop_sync: $*"; }
. "$here/../desktop/x_server.bash"
. "$here/pulse_server.bash"
. "$here/pipewire_server.bash"
. "$here/av_record.bash"
. "$here/quiet_watch.bash"
cleanup() {
  [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
  [ -n "${show:-}" ] && kill -CONT "$show" 2>/dev/null && kill "$show" 2>/dev/null
  stop_quiet_watch
  stop_av_recording
  stop_pulse_server
  stop_pipewire_server
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT
start_x_server 640x480
show_env=()
expected_output=pulse
case $stack in
  pulse) ;;
  sdl-pulse) show_env=(SDL_AUDIODRIVER=pulseaudio) expected_output=sdl-pulseaudio ;;
  pipewire-512 | pipewire-1024 | pipewire-native | sdl-pipewire) ;;
  alsa) show_env=(PULSE_SERVER="unix:$work/no-pulse-server" PIPEWIRE_REMOTE=quillmoor-no-pipewire) expected_output=alsa ;;
  sdl-alsa) show_env=(SDL_AUDIODRIVER=alsa) expected_output=sdl-alsa ;;
  *) note "unknown stack $stack"; exit 2 ;;
esac
case $stack in
  pipewire-* | sdl-pipewire)
    quantum=${stack#pipewire-}
    case $quantum in native | sdl-pipewire) quantum=1024 ;; esac
    start_pipewire_server "$quantum" || { note "FAILED: the PipeWire server did not start"; exit 1; }
    sound_server_pids=("${pipewire_pids[@]}")
    if [ "$stack" = pipewire-native ]; then
      show_env=(PULSE_SERVER="unix:$work/no-pulse-server") expected_output=pipewire
    elif [ "$stack" = sdl-pipewire ]; then
      show_env=(SDL_AUDIODRIVER=pipewire) expected_output=sdl-pipewire
    fi
    ;;
  *)
    start_pulse_server || { note "FAILED: the PulseAudio daemon did not start"; exit 1; }
    sound_server_pids=("$pulse_pid")
    ;;
esac
if [ "$stack" = alsa ] || [ "$stack" = sdl-alsa ]; then
  mkdir -p "$work/alsa"
  show_env+=("$(alsa_through_pulse_env "$work/alsa")")
fi

if [ "$mode" = whole ]; then
  cues="9300 23700 27600 53900 97500 163300 183000" limit=30 length=190
elif [ "$mode" = restarted ]; then
  cues="23700 27600 53900" limit=80 length=55
else
  cues="23700 27600 53900" limit=50 length=56
fi

start_av_recording "$work/show.nut"
play_calibration "$work"
launched=$(date +%s.%N)
env ${show_env[@]+"${show_env[@]}"} "$build/quillmoor" --stats >"$work/stats.txt" 2>"$work/show.err" &
show=$!
find_window 30 >/dev/null || { note "FAILED: no window"; exit 1; }
sleep 1
xdotool key space # the disk intro
sleep 0.5
started=$(date +%s.%N)
xdotool key space # the loading phase: the show starts
recording=$work/show.nut
if [ "$mode" = restarted ]; then
  sleep 1
  stop_av_recording # its pulse input ends with the server
  restart_pulse_server || { note "FAILED: the new PulseAudio daemon did not start"; exit 1; }
  back=""
  for i in $(seq 50); do
    pactl list short sink-inputs | grep -q . && { back=$((i * 100)); break; }
    sleep 0.1
  done
  [ -n "$back" ] || { note "FAILED: the show's sound did not come back to the new server within 5 s"; exit 1; }
  note "the show's sound was back on the new server within $back ms"
  recording=$work/rejoined.nut
  start_av_recording "$recording"
fi
start_quiet_watch "$build" "$show" "$x_server" "${sound_server_pids[@]}" "$av_record_pid"
if [ "$mode" = stopped ]; then
  sleep 5
  kill -STOP "$show"
  sleep 3
  kill -CONT "$show"
  for _ in 1 2; do sh -c 'while :; do :; done' & busy+=($!); done
fi
sleep "$length"
[ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
busy=()
quit=$(date +%s.%N)
stop_quiet_watch
xdotool key Escape
for _ in $(seq 100); do kill -0 "$show" 2>/dev/null || break; sleep 0.1; done
wait "$show"
show=""
# Twice more, in the recording that measured the show: each playing of the
# clip sets its own offset within about 7 ms, and three outvote one.
play_calibration "$work"
play_calibration "$work"
stop_av_recording
grep -E '^(clock_gap_ms|output_lost)=' "$work/stats.txt" | sed 's/^/desktop_sync: --stats: /'
if [ "$mode" = restarted ] && ! grep -qx 'output_lost=1 reopened=1' "$work/stats.txt"; then
  note "FAILED: --stats should count one loss and one reopening"
  fail=1
fi
grep -E '^output=' "$work/stats.txt" | sed 's/^/desktop_sync: --stats: /'
if ! grep -q "^output=$expected_output " "$work/stats.txt"; then
  note "FAILED: the show should have played through $expected_output"
  fail=1
fi
counted=$(sed -n 's/^clock_gap_ms=.* underruns=//p' "$work/stats.txt")
if [ -n "${pulse_pid:-}" ]; then
  dry_at=$(pulse_underrun_times "$launched" "$quit")
  underruns=$(grep -c . <<<"$dry_at")
  # The show's own output counts what its server reports; SDL's count is
  # of callbacks that came too late. The daemon's log holds either way.
  note "the sound server saw the show's stream run dry $underruns times; the show counted ${counted:-none}"
else
  dry_at=""
  note "the show's output ran dry ${counted:-an unknown number of} times"
fi
note "the busiest second of other processes took $busiest_other% of a core; the machine held a ready thread back $stall_count times by over 5 ms, at most $longest_stall ms"
# On a quiet machine the show's sound must never run dry. A dry spell that
# came with a stall of the machine itself (stall-watch, quiet_watch.bash),
# or on a machine that others kept busy, is reported and not held against
# the show: the sound server's own threads were held back then too.
held=0
for t in $dry_at; do
  at=$(awk -v t="$t" -v s="$started" 'BEGIN { printf "%.2f", t - s }')
  stall=$(stall_near "$t")
  if [ "$stall" != 0 ]; then
    note "it ran dry at show time $at s, when the machine stalled for $stall ms"
  elif [ "$busiest_other" -gt 25 ]; then
    note "it ran dry at show time $at s, on a machine others kept busy"
  else
    note "it ran dry at show time $at s, on a quiet machine"
    held=$((held + 1))
  fi
done
if [ "$mode" = whole ] && [ "$held" -gt 0 ]; then
  note "FAILED: the sound ran dry on a quiet machine $held times"
  fail=1
fi
# Nor is the picture clock set to the sound more than a few times in a
# whole show on a quiet machine: each is a jump or a hold a viewer sees.
realigned=$(sed -n 's/^clock_gap_ms=.* realigned=\([0-9]*\).*/\1/p' "$work/stats.txt")
if [ "$mode" = whole ] && [ "${realigned:-99}" -gt 5 ]; then
  if [ "$longest_stall" = 0 ] || awk -v l="$longest_stall" 'BEGIN { exit !(l < 50) }' && [ "$busiest_other" -le 25 ]; then
    note "FAILED: the picture clock was set to the sound $realigned times on a quiet machine (at most 5)"
    fail=1
  else
    note "the picture clock was set to the sound $realigned times, on a machine that stalled or was kept busy"
  fi
fi

read_calibration "$recording" || { note "FAILED: no calibration"; exit 1; }
note "pipeline calibration: $calibration ms (spread $calibration_spread ms)"
# The 9300 flash anchors the search for the others (av_offsets.bash).
if ! bash "$here/av_offsets.bash" --after "$started" "$recording" $cues > "$work/offsets.txt"; then
  note "FAILED: the flashes were not all found in the recording"
  exit 1
fi
while read -r line; do
  cue=$(sed 's/^cue=\([0-9]*\).*/\1/' <<<"$line")
  raw=$(sed 's/.*offset_ms=//' <<<"$line")
  case " $cues " in *" $cue "*) ;; *) continue ;; esac
  if [ "$raw" = none ]; then note "FAILED: no hit found at $cue"; fail=1; continue; fi
  off=$(awk -v r="$raw" -v c="$calibration" 'BEGIN{printf "%.1f", r - c}')
  if awk -v o="$off" -v l="$limit" 'BEGIN{exit !(o <= l && o >= -l)}'; then
    note "ok: cue $cue sound minus picture $off ms (raw $raw)"
  else
    note "FAILED: cue $cue sound minus picture $off ms (raw $raw), beyond +-$limit ms"
    fail=1
  fi
done < "$work/offsets.txt"
exit $fail
