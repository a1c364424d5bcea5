#!/usr/bin/env bash
# The desktop figures: the real quillmoor under Xvfb with a window manager,
# 30 s of the show at 1920 x 1080 and at 1280 x 1024 on both present paths
# and at 640 x 480 on the CPU's, then 60 s at 1920 x 1080 on the path the
# renderer picks, for late frames
# per minute. CPU shares are of one core, for the whole process over the show.
set -u
build=${1:-build}
here=$(dirname "$0")
summarise() { # $1 size, $2 path, $3 seconds asked, stats on stdin
  awk -v size="$1" -v path="$2" -v secs="$3" -F'[ =]' '
    /^slot=/ { for (i = 1; i < NF; i += 2) v[$i] = $(i + 1); frames += v["frames"]; late += v["late"];
               ms += v["frames"] * v["mean_interval_ms"]; if (v["p99_interval_ms"] > p99) p99 = v["p99_interval_ms"] }
    /^(startup_ms|cpu_percent|renderer|refresh_hz|xserver_cpu_percent)=/ { f[$1] = $2 }
    END { printf "desktop size=%s path=%s show_s=%.1f frames=%d cpu_percent=%s xserver_cpu_percent=%s late=%d late_per_min=%.1f mean_interval_ms=%.3f worst_slot_p99_ms=%.3f startup_ms=%s renderer=%s refresh_hz=%s\n",
            size, path, ms / 1000, frames, f["cpu_percent"], f["xserver_cpu_percent"], late,
            (ms > 0 ? late * 60000 / ms : 0), (frames ? ms / frames : 0), p99, f["startup_ms"], f["renderer"], f["refresh_hz"] }'
}
for size in 1920x1080 1280x1024; do
  for path in gpu software; do
    bash "$here/desktop_run.sh" "$build" "$size" "$path" 30 | summarise "$size" "$path" 30
  done
done
bash "$here/desktop_run.sh" "$build" 640x480 software 30 | summarise 640x480 software 30
bash "$here/desktop_run.sh" "$build" 1920x1080 auto 60 | summarise 1920x1080 auto 60
