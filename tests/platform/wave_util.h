// WAVE files built in memory for the sound tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A canonical PCM WAVE: "RIFF", "WAVE", a 16-byte "fmt ", "data". `data` is
// the raw sample bytes, interleaved.
inline std::vector<uint8_t> MakeWave(uint32_t rate, uint32_t channels, uint32_t bits, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    uint32_t blockAlign = channels * bits / 8;
    PutTag(out, "RIFF");
    PutLe(out, uint32_t(4 + 24 + 8 + data.size()), 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * blockAlign, 4);
    PutLe(out, blockAlign, 2);
    PutLe(out, bits, 2);
    PutTag(out, "data");
    PutLe(out, uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// 16-bit samples, interleaved, as WAVE data bytes.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        PutLe(out, uint32_t(uint16_t(s)), 2);
    return out;
}

// A 44100 Hz stereo WAVE whose left and right samples are given per frame.
inline std::vector<uint8_t> StereoWave(const std::vector<int16_t>& left, const std::vector<int16_t>& right)
{
    std::vector<int16_t> interleaved;
    for (size_t i = 0; i < left.size(); i++) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    return MakeWave(44100, 2, 16, Pcm16(interleaved));
}
