// Hostile picture and sound headers built in memory: a PNG that claims any
// size with almost no data, and an Ogg stream whose rate field is rewritten
// with its page checksum made good again, so only the rate is wrong.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/platform/wave_util.h"

// CRC-32 as PNG chunks carry it (reflected, polynomial 0xedb88320).
inline uint32_t PngCrc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

inline void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline void PutPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    PutBe32(out, uint32_t(body.size()));
    size_t start = out.size();
    PutTag(out, type);
    out.insert(out.end(), body.begin(), body.end());
    PutBe32(out, PngCrc(out.data() + start, out.size() - start));
}

// An 8-bit RGB PNG header claiming w x h, then one IDAT of an empty zlib
// stream and IEND: 65 bytes whatever size it claims.
inline std::vector<uint8_t> PngClaiming(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, w);
    PutBe32(ihdr, h);
    ihdr.insert(ihdr.end(), { 8, 2, 0, 0, 0 });
    PutPngChunk(out, "IHDR", ihdr);
    PutPngChunk(out, "IDAT", { 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 });
    PutPngChunk(out, "IEND", {});
    return out;
}

// CRC-32 as Ogg pages carry it (not reflected, polynomial 0x04c11db7, start 0).
inline uint32_t OggCrc(const uint8_t* p, size_t n)
{
    uint32_t c = 0;
    for (size_t i = 0; i < n; i++) {
        c ^= uint32_t(p[i]) << 24;
        for (int k = 0; k < 8; k++)
            c = (c << 1) ^ (0x04c11db7u & (0u - (c >> 31)));
    }
    return c;
}

// The stream with the sample rate of its identification header (first page,
// first packet, byte 12) set to rate; the page's checksum is recomputed.
inline std::vector<uint8_t> OggWithRate(const uint8_t* data, size_t size, uint32_t rate)
{
    std::vector<uint8_t> out(data, data + size);
    size_t segments = out[26], body = 27 + segments, length = body;
    for (size_t i = 0; i < segments; i++)
        length += out[27 + i];
    for (int i = 0; i < 4; i++) {
        out[body + 12 + size_t(i)] = uint8_t(rate >> (8 * i));
        out[22 + size_t(i)] = 0;
    }
    uint32_t crc = OggCrc(out.data(), length);
    for (int i = 0; i < 4; i++)
        out[22 + size_t(i)] = uint8_t(crc >> (8 * i));
    return out;
}
