// What every fuzz target checks beyond the sanitizers: a broken promise
// aborts with a line saying which, so libFuzzer keeps the input as a crash.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/draw/compositor.h"
#include "platform/sound/mixer.h"
#include "platform/sound.h"

inline void Require(bool holds, const char* promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// The frames conversion to 44100 Hz promises: the whole source, rounded up.
inline int64_t PromisedFrames(int64_t frames, int64_t rate) { return (frames * 44100 + rate - 1) / rate; }

// Plays s alone from its start and returns its whole mixed output,
// interleaved stereo, through the mixer's own entry.
inline std::vector<int16_t> MixWhole(SoundHandle s)
{
    Require(StartAudio(), "the headless audio device opens");
    std::vector<int16_t> out(size_t(2 * SoundLengthFrames(s)));
    StartSound(s);
    MixAudio(out.data(), int(out.size() / 2));
    return out;
}

// A decoded float as a 44100 Hz source reaches the output: scaled, clamped,
// rounded to nearest with halves to even.
inline int16_t ReferenceSample(float v) { return int16_t(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f))); }
