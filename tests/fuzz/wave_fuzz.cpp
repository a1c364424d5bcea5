// Fuzz target: the WAVE reader. Every input is given the RIFF tag so it is
// judged as WAVE. An accepted sound must last what its header promises after
// conversion; at 44100 Hz its mixed output must be its own samples; released,
// nothing stays held.
#include <cstring>

#include "tests/fuzz/fuzz_oracle.h"

namespace {

uint32_t Le(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return v;
}

// The header as the strict layout reads it: "fmt " at 12, "data" right after.
struct WaveHeader
{
    uint32_t Channels, Rate, Bits, BlockAlign;
    uint64_t DataStart, Frames;
};

WaveHeader ReadHeader(const std::vector<uint8_t>& b)
{
    WaveHeader h {};
    uint64_t fmtSize = Le(&b[16], 4);
    h.Channels = Le(&b[22], 2);
    h.Rate = Le(&b[24], 4);
    h.BlockAlign = Le(&b[32], 2);
    h.Bits = Le(&b[34], 2);
    uint64_t data = 20 + fmtSize + (fmtSize & 1);
    h.DataStart = data + 8;
    h.Frames = Le(&b[data + 4], 4) / h.BlockAlign;
    return h;
}

int16_t SourceSample(const std::vector<uint8_t>& b, const WaveHeader& h, uint64_t frame, uint32_t channel)
{
    const uint8_t* p = &b[h.DataStart + frame * h.BlockAlign + channel * h.Bits / 8];
    return h.Bits == 8 ? int16_t((int(p[0]) - 128) * 256) : int16_t(Le(p, 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= 4)
        std::memcpy(bytes.data(), "RIFF", 4);
    SoundHandle s = SoundFromMemory(bytes.data(), bytes.size());
    if (s == 0) {
        Require(SoundsHeld() == 0, "a refused sound holds nothing");
        return 0;
    }
    WaveHeader h = ReadHeader(bytes);
    Require(h.Rate >= 8000 && h.Rate <= 192000, "an accepted rate lies in 8000..192000 Hz");
    Require(SoundLengthFrames(s) == PromisedFrames(int64_t(h.Frames), h.Rate), "the promised length");
    if (h.Rate == 44100) {
        std::vector<int16_t> out = MixWhole(s);
        for (uint64_t i = 0; i < h.Frames; i++) {
            int16_t left = SourceSample(bytes, h, i, 0);
            int16_t right = h.Channels >= 2 ? SourceSample(bytes, h, i, 1) : left;
            Require(out[2 * i] == left && out[2 * i + 1] == right, "at 44100 Hz the output is the source");
        }
    }
    ReleaseSound(s);
    Require(SoundsHeld() == 0, "release leaves nothing held");
    return 0;
}
