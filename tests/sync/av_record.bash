# Sourced, not run: records what a viewer sees and hears. One ffmpeg process
# grabs a small patch of the X screen (x11grab) and the PulseAudio null sink's
# monitor (-f pulse) with -copyts, so both streams keep the wall-clock
# timestamps their inputs give them and can be compared directly (without
# -copyts each input would start at 0 on its own, and the pulse input opens
# up to a second and a half later than the screen).
#
#   start_av_recording FILE [WxH+X+Y]
#       Starts recording to FILE (NUT: raw video, 16-bit PCM; name it .nut) in the
#       background: the patch (default 16x16 at the centre of a 640x480
#       screen, 312,232) of $DISPLAY at 120 samples a second, and
#       $pulse_monitor (from pulse_server.bash; PULSE_SERVER must be set).
#       Waits until both inputs deliver, then returns; sets av_record_pid.
#   stop_av_recording
#       Ends the recording (SIGINT: ffmpeg finishes the file) and waits;
#       it also ends a recorder of the caller's own that set av_record_pid
#       and av_record_log (see wait_for_recording).
#   play_calibration WORKDIR
#       While a recording runs: plays a clip whose flashes and clicks
#       coincide (a white screen and an 880 Hz burst starting together, nine
#       times a second apart) with ffplay, and adds the time it played to
#       calibration_windows (date +%s.%N, from and to). Play it in the
#       recording that measures the show: ffmpeg's pulse input sets its
#       timestamps' offset when it opens, and it differs by up to 30 ms from
#       one recording to the next. Play it more than once: each playing
#       keeps its own offset to within a ms, but ffplay's sync sets it anew
#       each time, up to about 7 ms either way, and the playings outvote it.
#   read_calibration RECORDING
#       Sets calibration (ms) to the median sound minus picture of the
#       clips' flashes in RECORDING (those within calibration_windows), the
#       pipeline's own offset (the grab's and the monitor's timestamps, and
#       ffplay's sync), which a measurement of the show is corrected by; and
#       calibration_spread (ms) to their interquartile range. False when
#       fewer than three flashes were measured.
#
# tests/sync/av_offsets.bash reads the file.
start_av_recording() {
  local file=$1 geometry=${2:-16x16+312+232}
  local size=${geometry%%+*} rest=${geometry#*+}
  local x=${rest%%+*} y=${rest#*+}
  av_record_log=$(mktemp)
  ffmpeg -nostdin -y -loglevel error -progress "$av_record_log" \
    -thread_queue_size 4096 -f x11grab -framerate 120 -video_size "$size" -grab_x "$x" -grab_y "$y" \
    -draw_mouse 0 -i "$DISPLAY" \
    -thread_queue_size 4096 -f pulse -sample_rate 44100 -channels 2 -fragment_size 1024 -i "$pulse_monitor" \
    -copyts -map 0:v -map 1:a -c:v rawvideo -pix_fmt bgr0 -c:a pcm_s16le "$file" 2>"$file.log" &
  av_record_pid=$!
  # Both inputs run once ffmpeg reports progress with some output time.
  wait_for_recording
  sleep 0.5
}

# True once the recorder started with av_record_pid reports progress with
# some output time in av_record_log, false after 10 s.
wait_for_recording() {
  local _
  for _ in $(seq 100); do
    grep -q '^out_time_us=[1-9]' "$av_record_log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

stop_av_recording() {
  [ -n "${av_record_pid:-}" ] || return 0
  kill -INT "$av_record_pid" 2>/dev/null
  wait "$av_record_pid" 2>/dev/null || true
  rm -f "${av_record_log:-}"
  av_record_pid=""
}

av_record_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

play_calibration() {
  local clip=$1/calibration.mkv
  [ -e "$clip" ] || ffmpeg -v error -y \
    -f lavfi -i "color=c=black:s=640x480:r=60:d=11,drawbox=x=0:y=0:w=iw:h=ih:c=white:t=fill:enable='gte(t,1)*lt(t,10)*lt(mod(t,1),0.1)'" \
    -f lavfi -i "aevalsrc='0.7*sin(2*PI*880*t)*gte(t,1)*lt(t,10)*lt(mod(t,1),0.03)|0.7*sin(2*PI*880*t)*gte(t,1)*lt(t,10)*lt(mod(t,1),0.03)':s=44100:d=11" \
    -c:v ffv1 -c:a pcm_s16le "$clip"
  local from
  from=$(date +%s.%N)
  SDL_AUDIODRIVER=pulseaudio ffplay -v error -fs -autoexit -nostats "$clip" </dev/null >/dev/null 2>&1
  sleep 0.3
  calibration_windows+=("$from $(date +%s.%N)")
}
calibration_windows=()

read_calibration() {
  local sorted n q1 q3
  local window
  sorted=$(for window in "${calibration_windows[@]}"; do
    bash "$av_record_dir/av_offsets.bash" --every --after "${window% *}" --before "${window#* }" "$1"
  done | awk -F'offset_ms=' '$2 != "none" {print $2}' | sort -g)
  n=$(grep -c . <<<"$sorted" || true)
  [ "$n" -ge 3 ] || return 1
  calibration=$(sed -n "$(((n + 1) / 2))p" <<<"$sorted")
  q1=$(sed -n "$(((n + 3) / 4))p" <<<"$sorted")
  q3=$(sed -n "$(((3 * n + 3) / 4))p" <<<"$sorted")
  calibration_spread=$(awk -v a="$q1" -v b="$q3" 'BEGIN{printf "%.1f", b - a}')
}
