# Space's latency from a screen recording: for each release, the first grab
# within a second after it, and before the next release, that shows the
# picture the release should bring.
#
# usage: awk -f space_latency.awk RELEASES GRABS
#   RELEASES  lines "SECONDS KIND": the wall-clock time of a release and what
#             it brings: white (a flash covers the whole screen), change (the
#             still picture before it gives way) or - (not measured)
#   GRABS     lines "SECONDS YMIN YMAX YDIF", in time order: a grab's
#             wall-clock time, its darkest and brightest grey and its mean
#             difference from the grab before (0-255)
# Prints "release=N kind=K latency_ms=X" per release (none when nothing
# changed in time or the picture moved before a change, unmeasured for -),
# then
# "median_ms=M max_ms=X measured=N".
#
# A flash is the only picture of the show whose darkest grey is white: no
# other picture's darkest grey reaches 250. A still picture changes by 0.2 at
# most between grabs (the loading bar's step), the terrain's first second by
# 2 a frame, and a skip away from them by 17 or more (the first jittered
# picture), so a change of 10 is the skip even when a late frame doubles the
# terrain's step; in the fifth of a second before the release there must be
# none, or the show was not at the still picture the release was meant for.
FNR == NR { n++; at[n] = $1; kind[n] = $2; next }
{ g++; t[g] = $1; low[g] = $2; dif[g] = $4 }

function shows(k, i) { return (k == "white" && low[i] >= 250) || (k == "change" && dif[i] >= 10) }

END {
  m = 0
  for (r = 1; r <= n; r++) {
    if (kind[r] == "-") { printf "release=%d kind=- latency_ms=unmeasured\n", r; continue }
    # A release that was lost must not take the next one's picture.
    limit = (r < n && at[r + 1] < at[r] + 1) ? at[r + 1] : at[r] + 1
    found = 0
    moved = 0
    for (i = 1; i <= g && t[i] <= limit; i++) {
      if (t[i] > at[r] - 0.2 && t[i] <= at[r] && shows(kind[r], i)) moved = 1
      if (t[i] > at[r] && shows(kind[r], i)) { found = 1; break }
    }
    # A change needs a picture that stood still before it: one that moved
    # is not where the show should be (an earlier skip went astray).
    if (kind[r] == "change" && moved) { printf "release=%d kind=change latency_ms=none moved_before=1\n", r; continue }
    if (!found) { printf "release=%d kind=%s latency_ms=none\n", r, kind[r]; continue }
    ms = (t[i] - at[r]) * 1000
    printf "release=%d kind=%s latency_ms=%.1f\n", r, kind[r], ms
    lat[++m] = ms
  }
  if (m == 0) exit
  # Insertion sort: some twenty values.
  for (i = 2; i <= m; i++)
    for (j = i; j > 1 && lat[j - 1] > lat[j]; j--) { x = lat[j]; lat[j] = lat[j - 1]; lat[j - 1] = x }
  median = (m % 2) ? lat[(m + 1) / 2] : (lat[m / 2] + lat[m / 2 + 1]) / 2
  printf "median_ms=%.1f max_ms=%.1f measured=%d\n", median, lat[m], m
}
