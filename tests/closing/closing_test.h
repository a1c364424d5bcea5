// Small helpers shared by the closing scenes' tests.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/device/headless.h"
#include "scenes/closing/closing.h"
#include "shell/show.h"
#include "tests/support.h"

// The show clock reads t: ShowStart at 0 and the virtual clock at t.
inline void AtShowTime(int64_t t)
{
    ShowStart = 0;
    HeadlessSetClock(t);
}

// Every pixel of a drawing target in one pass, top row first, colour only.
inline std::vector<Color> ReadTarget(DrawTarget target, int w, int h)
{
    std::vector<Color> out(size_t(w) * size_t(h), 0);
    if (BeginDraw(target)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[size_t(y) * size_t(w) + size_t(x)] = GetPixel(x, y) & 0xffffff;
        EndDraw();
    }
    return out;
}

inline std::vector<Color> ReadCanvas() { return ReadTarget(SpriteTarget(Canvas), 320, 240); }

inline std::vector<Color> ReadFrame() { return ReadTarget(FrameTarget(), 640, 480); }

inline Color At(const std::vector<Color>& pixels, int width, int x, int y)
{
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

inline void FillCanvas(int x, int y, int w, int h, Color c)
{
    if (BeginDraw(SpriteTarget(Canvas))) {
        FillRect(x, y, w, h, c);
        EndDraw();
    }
}

inline void PutCanvasPixel(int x, int y, Color c)
{
    if (BeginDraw(SpriteTarget(Canvas))) {
        PutPixel(x, y, c);
        EndDraw();
    }
}
