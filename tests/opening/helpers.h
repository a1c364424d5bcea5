// Small readers shared by the opening scenes' tests.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support.h"

// Every pixel of a sprite read in one drawing pass, top row first (w x h words).
inline std::vector<uint32_t> SpritePixels(SpriteHandle s)
{
    const int w = GetSpritePixelWidth(s), h = GetSpritePixelHeight(s);
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0xdeadbeef);
    if (!BeginDraw(SpriteTarget(s)))
        return out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] = GetPixel(x, y);
    EndDraw();
    return out;
}

// Every pixel of the frame as it stands now is white.
inline bool FrameIsWhite()
{
    for (uint32_t p : CurrentFrame())
        if ((p & 0xffffff) != 0xffffff)
            return false;
    return true;
}

// The frame with only the given rectangle compared, top row first.
inline bool FrameRegionEquals(
    const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((a[size_t(y) * 640 + x] & 0xffffff) != (b[size_t(y) * 640 + x] & 0xffffff))
                return false;
    return true;
}
