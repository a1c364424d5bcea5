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
#   calibrate_pipeline WORKDIR
#       Sets calibration (ms) to the median of three calibrations
#       (calibrate.bash) and calibrations to all three; false when none
#       measured. One clip is not enough: ffplay's own sync, which a
#       calibration includes, lands 20 ms either way from run to run.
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

calibrate_pipeline() {
  local work=$1 values=() c _
  for _ in 1 2 3; do
    bash "$av_record_dir/calibrate.bash" "$work" > "$work/calibration.log" 2>&1 || continue
    c=$(sed -n 's/^calibration_ms=//p' "$work/calibration.log")
    if [ -n "$c" ]; then values+=("$c"); fi
  done
  [ ${#values[@]} -gt 0 ] || return 1
  calibrations="${values[*]}"
  calibration=$(printf '%s\n' "${values[@]}" | sort -g | sed -n "$(( (${#values[@]} + 1) / 2 ))p")
}
