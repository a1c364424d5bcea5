// Helpers shared by the middle scenes' tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support.h"

// The whole Canvas in one drawing pass, top row first, red | green << 8 | blue << 16.
inline std::vector<uint32_t> ReadCanvas()
{
    std::vector<uint32_t> out(320 * 240, 0xdeadbeef);
    if (BeginDraw(SpriteTarget(Canvas))) {
        const uint8_t* p = PixelBuffer();
        int pitch = PixelBufferPitch();
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                uint32_t word;
                std::memcpy(&word, p + (239 - y) * pitch + x * 4, 4);
                out[size_t(y) * 320 + x] = word & 0xffffff;
            }
        }
        EndDraw();
    }
    return out;
}

// Fills the Canvas with one colour.
inline void FillCanvas(Color c)
{
    if (BeginDraw(SpriteTarget(Canvas))) {
        FillRect(0, 0, 320, 240, c);
        EndDraw();
    }
}

// Puts the show clock at t: Millis() reads t and ShowStart is 0.
inline void SetShowTime(int64_t t)
{
    ShowStart = 0;
    HeadlessSetClock(t);
}
