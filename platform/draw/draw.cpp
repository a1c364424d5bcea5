// Drawing passes: one target at a time (a sprite or the frame), plain or
// linear-gradient colour, clipped writes. Rows count from the top here while
// the storage keeps the bottom row first.
#include <algorithm>
#include <cstdlib>

#include "platform/draw/compositor.h"
#include "platform/draw/compositor.h"

// The frame as a drawing target: no sprite handle is negative.
constexpr DrawTarget FrameTargetId = -1;
constexpr int GradientMode = 64;

static DrawTarget OpenTarget = 0;             // target of the open pass, 0 when none
static uint32_t* TargetPixels = nullptr;      // its words, bottom row first
static int TargetWidth = 0, TargetHeight = 0; // its pixel size
static bool TargetIsSprite = false;           // sprites keep alpha, the frame does not
static Color TargetKey = 0;                   // the sprite's key, so writes keep alpha honest
static Color PenColor = 0xffffff;             // default colour of segments; gradient end
static Color BackColor = 0;                   // gradient start
static int DrawMode = 0;                      // 0 plain, 64 gradient
static int GradientX1 = 0, GradientY1 = 0, GradientX2 = 0, GradientY2 = 0; // gradient ends

DrawTarget SpriteTarget(SpriteHandle s) { return FindSprite(s) ? s : 0; }

DrawTarget FrameTarget() { return FrameTargetId; }

bool BeginDraw(DrawTarget t)
{
    if (OpenTarget != 0 || t == 0)
        return false;
    if (t == FrameTargetId) {
        TargetPixels = FrameWords();
        TargetWidth = FrameW;
        TargetHeight = FrameH;
        TargetIsSprite = false;
        TargetKey = 0;
    } else {
        Sprite* sprite = FindSprite(t);
        if (!sprite)
            return false;
        TargetPixels = sprite->Pixels.data();
        TargetWidth = sprite->Width;
        TargetHeight = sprite->Height;
        TargetIsSprite = true;
        TargetKey = sprite->Key;
    }
    OpenTarget = t;
    PenColor = 0xffffff;
    BackColor = 0;
    DrawMode = 0;
    return true;
}

void EndDraw()
{
    if (OpenTarget == 0)
        return;
    if (TargetIsSprite) {
        if (Sprite* sprite = FindSprite(OpenTarget))
            ApplyColorKey(*sprite); // drawn and raw-written alpha is re-derived
    }
    OpenTarget = 0;
    TargetPixels = nullptr;
    TargetWidth = TargetHeight = 0;
}

void DrawTargetReleased(SpriteHandle s)
{
    if (OpenTarget == s && s != FrameTargetId) {
        OpenTarget = 0;
        TargetPixels = nullptr;
        TargetWidth = TargetHeight = 0;
    }
}

// The stored word for colour c: red, green, blue, and on a sprite the alpha
// the key would give it, so the pixel is right even before EndDraw.
static uint32_t Ink(Color c)
{
    uint32_t rgb = c & 0xffffff;
    if (!TargetIsSprite)
        return rgb;
    return rgb == (TargetKey & 0xffffff) ? rgb : rgb | 0xff000000u;
}

static uint32_t* RowWords(int y) { return TargetPixels + size_t(TargetHeight - 1 - y) * size_t(TargetWidth); }

// Gradient colour at (x, y): with t = ((p - p1) . (p2 - p1)) / |p2 - p1|^2
// clamped to 0..1 and kept as the exact fraction num / den, each channel is
// (pen x num + back x (den - num)) / den, truncated. Equal ends give the pen.
static Color GradientAt(int x, int y)
{
    int64_t dx = int64_t(GradientX2) - GradientX1, dy = int64_t(GradientY2) - GradientY1;
    int64_t den = dx * dx + dy * dy;
    int64_t num = (int64_t(x) - GradientX1) * dx + (int64_t(y) - GradientY1) * dy;
    if (den == 0)
        num = den = 1;
    num = std::clamp<int64_t>(num, 0, den);
    Color c = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int64_t pen = (PenColor >> shift) & 0xff, back = (BackColor >> shift) & 0xff;
        c |= Color((pen * num + back * (den - num)) / den) << shift;
    }
    return c;
}

static void Plot(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= TargetWidth || y >= TargetHeight)
        return;
    RowWords(y)[x] = Ink(DrawMode == GradientMode ? GradientAt(x, y) : c);
}

void FillRect(int x, int y, int w, int h, Color c)
{
    if (OpenTarget == 0 || w <= 0 || h <= 0)
        return;
    int x0 = int(std::max<int64_t>(x, 0)), x1 = int(std::min<int64_t>(int64_t(x) + w, TargetWidth));
    int y0 = int(std::max<int64_t>(y, 0)), y1 = int(std::min<int64_t>(int64_t(y) + h, TargetHeight));
    if (x0 >= x1 || y0 >= y1)
        return;
    if (DrawMode == GradientMode) {
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
                RowWords(py)[px] = Ink(GradientAt(px, py));
        return;
    }
    uint32_t word = Ink(c);
    for (int py = y0; py < y1; ++py)
        std::fill(RowWords(py) + x0, RowWords(py) + x1, word);
}

void PutPixel(int x, int y, Color c)
{
    if (OpenTarget != 0)
        Plot(x, y, c);
}

Color GetPixel(int x, int y)
{
    if (OpenTarget == 0 || x < 0 || y < 0 || x >= TargetWidth || y >= TargetHeight)
        return 0;
    return RowWords(y)[x] & 0xffffff;
}

// Bresenham's line: along the longer axis (n steps) the other coordinate at
// step k is k x m / n rounded to nearest, halves away from the start, i.e.
// floor((2 k m + n) / (2 n)). Both ends are drawn. Only the steps whose
// long-axis coordinate lies on the target are visited, so an enormous line
// costs no more than the target's size: the first visited step is found from
// the closed form, the rest follow by the usual error stepping.
void DrawSegmentTo(int x1, int y1, int x2, int y2, Color c)
{
    if (OpenTarget == 0)
        return;
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    bool alongX = std::llabs(dx) >= std::llabs(dy);
    int64_t n = alongX ? std::llabs(dx) : std::llabs(dy), m = alongX ? std::llabs(dy) : std::llabs(dx);
    int64_t major0 = alongX ? x1 : y1, minor0 = alongX ? y1 : x1;
    int64_t majorStep = (alongX ? dx : dy) < 0 ? -1 : 1, minorStep = (alongX ? dy : dx) < 0 ? -1 : 1;
    int64_t majorSize = alongX ? TargetWidth : TargetHeight, minorSize = alongX ? TargetHeight : TargetWidth;
    // Steps k with 0 <= major0 + k * majorStep < majorSize.
    int64_t kFirst = std::max<int64_t>(majorStep > 0 ? -major0 : major0 - (majorSize - 1), 0);
    int64_t kLast = std::min<int64_t>(majorStep > 0 ? majorSize - 1 - major0 : major0, n);
    if (kFirst > kLast)
        return;
    // offset = floor((2 k m + n) / (2 n)) and its remainder, in 128 bits once:
    // far off the target 2 k m can pass 2^63.
    int64_t offset = 0, remainder = 0, twoN = 2 * n, twoM = 2 * m;
    if (n > 0) {
        __int128 top = __int128(twoM) * kFirst + n;
        offset = int64_t(top / twoN);
        remainder = int64_t(top % twoN);
    }
    const bool gradient = DrawMode == GradientMode;
    const uint32_t plain = Ink(c);
    for (int64_t k = kFirst; k <= kLast; ++k) {
        int64_t major = major0 + k * majorStep, minor = minor0 + offset * minorStep;
        if (minor >= 0 && minor < minorSize) {
            int px = int(alongX ? major : minor), py = int(alongX ? minor : major);
            RowWords(py)[px] = gradient ? Ink(GradientAt(px, py)) : plain;
        }
        remainder += twoM; // m <= n, so one carry at most
        if (remainder >= twoN) {
            remainder -= twoN;
            ++offset;
        }
    }
}

void DrawSegment(int x, int y, int w, int h, Color c)
{
    if (w == 0 || h == 0)
        return;
    DrawSegmentTo(x, y, int(int64_t(x) + w - 1), int(int64_t(y) + h - 1), c);
}

void DrawSegment(int x, int y, int w, int h) { DrawSegment(x, y, w, h, PenColor); }

void SetPenColor(Color c) { PenColor = c; }
void SetBackColor(Color c) { BackColor = c; }
void SetDrawMode(int mode) { DrawMode = mode; }

void SetLinearGradient(int x1, int y1, int x2, int y2)
{
    GradientX1 = x1;
    GradientY1 = y1;
    GradientX2 = x2;
    GradientY2 = y2;
}

uint8_t* PixelBuffer() { return reinterpret_cast<uint8_t*>(TargetPixels); }

int PixelBufferPitch() { return TargetWidth * 4; }
