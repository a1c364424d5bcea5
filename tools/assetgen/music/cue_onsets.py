#!/usr/bin/env python3
"""Reports how well the soundtrack's hits land on the show's cues.

Decodes the given Music.ogg (or any file ffmpeg reads) to 22050 Hz stereo,
finds onsets the way the generator's FindOnsets does (pre-emphasis
y = x[n] - 0.97 x[n-1], then energy of 10 ms windows every 2.5 ms at least
6 dB over the mean of the 50 ms before, above -60 dB, at most one per 50 ms), prints the onset nearest each cue and the
share of cues with an onset within 30 ms.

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


def decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-ar", str(RATE), "-"],
                         check=True, stdout=subprocess.PIPE).stdout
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


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: cue_onsets.py MUSIC_FILE [SHOW_START_SECONDS]")
    offset = max(0.0, float(sys.argv[2])) if len(sys.argv) == 3 else 0.0
    found, energy = onsets(decode(sys.argv[1]))
    found = [t - offset for t in found]
    energy = energy[round(offset * RATE / (RATE // 400)):]
    hits = 0
    for cue in CUES:
        near = min(found, key=lambda o: abs(o - cue)) if found else math.inf
        jump = strongest_jump(energy, cue)
        ok = abs(near - cue) <= TOLERANCE
        hits += ok
        print(f"cue {cue * 1000:8.0f} ms  nearest onset {near * 1000:9.1f} ms  ({(near - cue) * 1000:+6.1f})  "
              f"strongest jump {jump:5.1f} dB  {'hit' if ok else 'MISS'}")
    print(f"{hits}/{len(CUES)} cues have an onset within {TOLERANCE * 1000:.0f} ms "
          f"({100.0 * hits / len(CUES):.0f}%); {len(found)} onsets in all")


if __name__ == "__main__":
    main()
