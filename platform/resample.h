// Sample-rate conversion of decoded sounds to the output rate; used by the
// sound decoder only.
#pragma once
#include <cstdint>
#include <vector>

// Source rates the decoders accept (Hz). Telephone sound to studio masters covers every
// real file; beyond 192 kHz the filter alone takes a long while to build.
constexpr int64_t MinSourceRate = 8000;
constexpr int64_t MaxSourceRate = 192000;

// Converts one sound to interleaved stereo 16-bit at 44100 Hz. left and right
// hold the source channels as floats in -1..1 at `rate` Hz; an empty right
// means mono (copied to both sides). The result lasts as long as the source,
// rounded up to a whole output frame: no tail is lost. False (and out left
// empty) for a rate outside 1..MaxSourceRate. The channels are used up:
// padded in place and freed as soon as they are converted.
bool ConvertToOutput(std::vector<float>& left, std::vector<float>& right, int64_t rate,
                     std::vector<int16_t>& out);
