# The hit of one flash, from a sound's energy as lines "seconds energy" (5 ms
# chunks): within 400 ms of the picture's time p, the chunk whose next 5 ms
# rise most over the 40 ms before. With -v p=SECONDS -v cue=MS it prints
#   cue=MS picture_s=P sound_s=S offset_ms=O
# and sound_s=none offset_ms=none when no chunk qualifies.
$1 >= p - 0.45 && $1 <= p + 0.45 { n++; t[n] = $1; e[n] = $2 }
END {
  best = -1
  for (i = 41; i + 4 <= n; i++) {
    if (t[i] < p - 0.4 || t[i] > p + 0.4) continue
    after = 0; before = 0
    for (k = 0; k < 5; k++) after += e[i + k]
    for (k = 1; k <= 40; k++) before += e[i - k]
    r = (after / 5) / (before / 40 + 1e-7)
    if (r > best) { best = r; at = t[i] }
  }
  if (best < 0) { printf "cue=%s picture_s=%.4f sound_s=none offset_ms=none\n", cue, p; exit }
  printf "cue=%s picture_s=%.4f sound_s=%.4f offset_ms=%.1f\n", cue, p, at, (at - p) * 1000
}
