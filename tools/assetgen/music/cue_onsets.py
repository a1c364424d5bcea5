#!/usr/bin/env python3
"""Reports how well the soundtrack's hits land on the show's cues.

Decodes the given Music.ogg (or any file ffmpeg reads) to 22050 Hz stereo,
finds onsets the way the generator's FindOnsets does (pre-emphasis
y = x[n] - 0.97 x[n-1], then energy of 10 ms windows every 2.5 ms at least
6 dB over the mean of the 50 ms before, above -60 dB, at most one per 50 ms), prints the onset nearest each cue and the
share of cues with an onset within 30 ms.

Next to each onset it prints the low-band rise the way the generator's
LowBandRise does: the mono sum through a fourth-order Butterworth low-pass at
150 Hz, the energy of the 100 ms from the cue over that of the 250 ms before,
in dB. The heavy hits (the logo's landings, the terrain's start, the fire
stage's flash) need 6 dB or more. Last, the whole file's integrated loudness
and sample peak (ffmpeg's ebur128 filter, ITU-R BS.1770) and the share of its
energy below 30 Hz (decoded at 1000 Hz, then an eighth-order Butterworth
low-pass at 30 Hz).

    python3 tools/assetgen/music/cue_onsets.py build/assets/Music.ogg

With a second argument, the cues are shifted by that many seconds: the
show's start in a recording of the whole program. For quillmoor-capture
--audio with --frames-csv, that is the program_ms of the first "show" frame
minus the program_ms of frame 0 (the recording starts with the first frame).
"""
import array
import math
import subprocess
import sys

CUES = [9.3, 23.7, 24.6, 26.3, 27.6, 34.1, 40.7, 47.3, 53.9,
        66.29, 66.73, 67.2, 97.5, 104.1, 110.7, 117.3, 163.3, 183.0]
RATE = 22050
TOLERANCE = 0.030
HEAVY = [24.6, 26.3, 53.9, 97.5]
HEAVY_RISE = 6.0
LOW_CUTOFF = 150.0


def decode(path, rate=RATE, channels=2):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", str(channels), "-ar", str(rate),
                          "-"], check=True, stdout=subprocess.PIPE).stdout
    samples = array.array("h")
    samples.frombytes(raw)
    return samples


def onsets(samples):
    window = RATE // 100
    hop = window // 4
    frames = len(samples) // 2
    slices = frames // hop
    energy = []
    previous = 0.0
    for s in range(slices):
        chunk = samples[s * hop * 2:(s + 1) * hop * 2]
        e = 0.0
        for i in range(0, len(chunk), 2):
            m = (chunk[i] + chunk[i + 1]) / 65536.0
            y = m - 0.97 * previous
            previous = m
            e += y * y
        energy.append(e)
    floor = 10 ** (-60 / 10) * window
    found = []
    last = -1.0
    for s in range(20, slices - 3):
        now = energy[s] + energy[s + 1] + energy[s + 2] + energy[s + 3]
        before = sum(energy[s - 20:s]) / 5.0
        t = s * hop / RATE
        if now >= floor and now >= 4.0 * before and t - last >= 0.05:
            found.append(t)
            last = t
    return found, energy


def strongest_jump(energy, cue):
    """The largest window-over-previous-50-ms energy ratio (dB) within the tolerance of cue."""
    hop = RATE // 400
    best = -math.inf
    for s in range(max(20, int((cue - TOLERANCE) * RATE / hop)), int((cue + TOLERANCE) * RATE / hop) + 1):
        if s + 4 > len(energy):
            break
        now = sum(energy[s:s + 4])
        before = sum(energy[s - 20:s]) / 5.0
        best = max(best, 10 * math.log10(max(now, 1e-30) / max(before, 1e-30)))
    return best


def low_pass(hz, q, rate):
    """Audio-EQ cookbook low-pass biquad: (b0, b1, b2, a1, a2)."""
    w = 2 * math.pi * hz / rate
    c = math.cos(w)
    a0 = 1 + math.sin(w) / (2 * q)
    return ((1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - math.sin(w) / (2 * q)) / a0)


def run_biquad(x, b):
    b0, b1, b2, a1, a2 = b
    z1 = z2 = 0.0
    out = []
    for v in x:
        y = b0 * v + z1
        z1 = b1 * v - a1 * y + z2
        z2 = b2 * v - a2 * y
        out.append(y)
    return out


def low_band_rise(samples, t):
    """Energy under 150 Hz in the 100 ms from t over the 250 ms before, dB (as the generator's LowBandRise)."""
    at = round(t * RATE)
    before, after = RATE // 4, RATE // 10
    first = max(0, at - before - RATE)
    last = min(len(samples) // 2, at + after)
    if at < before or at >= last:
        return 0.0
    mono = [(samples[2 * f] + samples[2 * f + 1]) / 65536.0 for f in range(first, last)]
    low = run_biquad(run_biquad(mono, low_pass(LOW_CUTOFF, 0.5412, RATE)), low_pass(LOW_CUTOFF, 1.3066, RATE))
    was = sum(v * v for v in low[at - before - first:at - first]) / before
    now = sum(v * v for v in low[at - first:]) / (last - at)
    return 10 * math.log10(max(now, 1e-30) / max(was, 1e-30))


def loudness_and_peak(path):
    """Integrated loudness (LUFS) and sample peak (dBFS) from ffmpeg's ebur128 summary, at the file's own rate."""
    log = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=sample",
                          "-f", "null", "-"], check=True, stderr=subprocess.PIPE, text=True).stderr
    summary = log[log.rfind("Summary:"):]
    lufs = float(summary.split("I:")[1].split()[0])
    peak = float(summary.split("Peak:")[1].split()[0])
    return lufs, peak


def below_30_hz(path):
    """Energy under 30 Hz over all energy, dB: for the whole file and for its worst second."""
    rate = 1000
    x = [v / 32768.0 for v in decode(path, rate, 1)]
    low = x
    for q in (0.5098, 0.6013, 0.9000, 2.5629):
        low = run_biquad(low, low_pass(30.0, q, rate))
    whole = 10 * math.log10(max(sum(v * v for v in low), 1e-30) / max(sum(v * v for v in x), 1e-30))
    worst = -math.inf
    for s in range(0, len(x) - rate + 1, rate // 2):
        full = sum(v * v for v in x[s:s + rate])
        if full > 1e-6 * rate:
            worst = max(worst, 10 * math.log10(max(sum(v * v for v in low[s:s + rate]), 1e-30) / full))
    return whole, worst


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: cue_onsets.py MUSIC_FILE [SHOW_START_SECONDS]")
    offset = max(0.0, float(sys.argv[2])) if len(sys.argv) == 3 else 0.0
    samples = decode(sys.argv[1])
    found, energy = onsets(samples)
    found = [t - offset for t in found]
    energy = energy[round(offset * RATE / (RATE // 400)):]
    hits = heavy = 0
    for cue in CUES:
        near = min(found, key=lambda o: abs(o - cue)) if found else math.inf
        jump = strongest_jump(energy, cue)
        rise = low_band_rise(samples, cue + offset)
        ok = abs(near - cue) <= TOLERANCE
        hits += ok
        weight = ""
        if cue in HEAVY:
            heavy += rise >= HEAVY_RISE
            weight = "heavy" if rise >= HEAVY_RISE else "WEAK"
        print(f"cue {cue * 1000:8.0f} ms  nearest onset {near * 1000:9.1f} ms  ({(near - cue) * 1000:+6.1f})  "
              f"strongest jump {jump:5.1f} dB  {'hit' if ok else 'MISS'}  "
              f"below {LOW_CUTOFF:.0f} Hz {rise:+5.1f} dB {weight}")
    print(f"{hits}/{len(CUES)} cues have an onset within {TOLERANCE * 1000:.0f} ms "
          f"({100.0 * hits / len(CUES):.0f}%); {len(found)} onsets in all")
    print(f"{heavy}/{len(HEAVY)} heavy cues rise {HEAVY_RISE:.0f} dB or more below {LOW_CUTOFF:.0f} Hz")
    lufs, peak = loudness_and_peak(sys.argv[1])
    whole, worst = below_30_hz(sys.argv[1])
    print(f"integrated loudness {lufs:.1f} LUFS, sample peak {peak:.1f} dBFS; below 30 Hz {whole:.1f} dB "
          f"of all energy (worst second {worst:.1f} dB)")


if __name__ == "__main__":
    main()
