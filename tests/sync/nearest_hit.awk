# The hit of one flash, from a sound's energy as lines "seconds energy" (1 ms
# chunks): within 400 ms of the picture's time p, the chunk whose next 5 ms
# rise most over the 40 ms before. With -v p=SECONDS -v cue=MS it prints
#   cue=MS picture_s=P sound_s=S offset_ms=O
# and sound_s=none offset_ms=none when no chunk qualifies. With -v explain=1
# it also prints, to standard error, the three largest rises that lie at
# least 20 ms apart, with their levels and the silent milliseconds of the 40
# before: a rise out of silence is the sound resuming after a dropout, not a
# hit.
$1 >= p - 0.45 && $1 <= p + 0.45 { n++; t[n] = $1; e[n] = $2 }
END {
  best = -1
  for (i = 41; i + 4 <= n; i++) {
    if (t[i] < p - 0.4 || t[i] > p + 0.4) continue
    after = 0; before = 0; silent = 0
    for (k = 0; k < 5; k++) after += e[i + k]
    for (k = 1; k <= 40; k++) { before += e[i - k]; if (e[i - k] < 1e-9) silent++ }
    r = (after / 5) / (before / 40 + 1e-7)
    rise[i] = r; level[i] = after / 5; base[i] = before / 40; quiet[i] = silent
    if (r > best) { best = r; at = t[i] }
  }
  if (explain) explain_rises()
  if (best < 0) { printf "cue=%s picture_s=%.4f sound_s=none offset_ms=none\n", cue, p; exit }
  printf "cue=%s picture_s=%.4f sound_s=%.4f offset_ms=%.1f\n", cue, p, at, (at - p) * 1000
}
function explain_rises(   j, i, top, used, m) {
  for (j = 1; j <= 3; j++) {
    top = 0
    for (i in rise) {
      for (m = 1; m < j; m++) if (i - used[m] < 20 && used[m] - i < 20) break
      if (m == j && (!top || rise[i] > rise[top])) top = i
    }
    if (!top) return
    used[j] = top + 0
    printf "cue=%s rise %d: at %+.1f ms rise=%.3g level=%.3g before=%.3g silent_ms_before=%d\n", cue, j,
      (t[top] - p) * 1000, rise[top], level[top], base[top], quiet[top] > "/dev/stderr"
  }
}
