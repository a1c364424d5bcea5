// Helpers shared by the compositor tests: the frame read and written straight
// through its storage, and small sprites filled from a list of colours.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/draw/compositor.h"
#include "platform/screen.h"
#include "tests/support.h"

// Frame pixel (x, y), y from the top, as red | green << 8 | blue << 16.
inline uint32_t FrameAt(int x, int y) { return FrameWords()[size_t(FrameH - 1 - y) * FrameW + size_t(x)] & 0xffffff; }

// A w x h sprite whose pixel (x, y) is colours[y * w + x]; 0 stays black (transparent).
inline SpriteHandle SpriteOf(int w, int h, const std::vector<Color>& colours)
{
    SpriteHandle s = NewSprite(w, h);
    if (BeginDraw(SpriteTarget(s))) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                PutPixel(x, y, colours[size_t(y) * size_t(w) + size_t(x)]);
        EndDraw();
    }
    return s;
}

// A sprite whose pixel (x, y) has the colour ColourAt(x, y): distinct, never black.
inline Color ColourAt(int x, int y) { return MakeColor(x % 256, y % 256, 1 + x / 256 + 16 * (y / 256)); }

inline SpriteHandle NumberedSprite(int w, int h)
{
    std::vector<Color> colours(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            colours[size_t(y) * size_t(w) + size_t(x)] = ColourAt(x, y);
    return SpriteOf(w, h, colours);
}

// Source column and row a frame pixel shows, decoded from ColourAt; -1 when
// the pixel is not one of a numbered sprite's colours.
inline int ShownColumn(uint32_t c) { return c == 0 ? -1 : int(c & 0xff) + 256 * ((int((c >> 16) & 0xff) - 1) % 16); }
inline int ShownRow(uint32_t c)
{
    return c == 0 ? -1 : int((c >> 8) & 0xff) + 256 * ((int((c >> 16) & 0xff) - 1) / 16);
}
