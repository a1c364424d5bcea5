// Raster tools for the hand-made pictures.
#include "tools/assetgen/pictures/art_raster.h"

#include <cmath>

// A row ends at its terminating zero, and letters are matched exactly, case included.
void PaintLetters(Image& im, int x0, int y0, int cell, const char* const* rows, int rowCount,
    const PaletteLetter* palette, int paletteCount)
{
    for (int r = 0; r < rowCount; r++)
        for (int c = 0; rows[r][c]; c++) {
            const PaletteLetter* p = nullptr;
            // The search runs on after a hit, so if a letter is listed twice the later entry wins.
            for (int i = 0; i < paletteCount; i++)
                if (palette[i].Letter == rows[r][c])
                    p = &palette[i];
            if (!p)
                continue;
            for (int dy = 0; dy < cell; dy++)
                for (int dx = 0; dx < cell; dx++)
                    SetPixel(im, x0 + c * cell + dx, y0 + r * cell + dy, p->R, p->G, p->B);
        }
}

float BayerThreshold(int x, int y)
{
    // Built by bit interleaving: the rank of (x, y) in the 8 x 8 Bayer matrix
    // is the bit-reversed interleave of x ^ y and y.
    int a = x & 7, b = (x ^ y) & 7;
    // Coarse coordinate bits land low in the rank and fine bits high, so direct neighbours differ
    // most: (0, 0) ranks 0, (1, 0) ranks 48, (0, 1) ranks 32 and (1, 1) ranks 16.
    int rank = ((b & 1) << 5) | ((a & 1) << 4) | ((b & 2) << 2) | ((a & 2) << 1) | ((b & 4) >> 1) | ((a & 4) >> 2);
    return (rank + 0.5f) / 64.0f;
}

static uint8_t DitherChannel(float v, int levels, int x, int y)
{
    // Needs levels of at least 2, or the divisor is zero. With 9 levels the step is 31.875, so v =
    // 100 gives q = 3.137: 9 of every 64 pixels round up to 128, the others store 96.
    float step = 255.0f / float(levels - 1);
    float q = v / step;
    if (q <= 0)
        return 0;
    if (q >= float(levels - 1))
        return 255;
    int lo = int(q);
    int level = (q - float(lo)) > BayerThreshold(x, y) ? lo + 1 : lo;
    return uint8_t(std::lround(float(level) * step));
}

void PutDithered(Image& im, int x, int y, Rgb c, int levels)
{
    SetPixel(
        im, x, y, DitherChannel(c.R, levels, x, y), DitherChannel(c.G, levels, x, y), DitherChannel(c.B, levels, x, y));
}

float HashUnit(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the largest result stays just below 1 instead of rounding up
    // to it.
    return float(h >> 8) / 16777216.0f;
}

static int Wrap(int v, int period)
{
    if (period <= 0)
        return v;
    // The remainder takes the sign of v, so -1 with period 8 gives -1 and is lifted to 7.
    v %= period;
    return v < 0 ? v + period : v;
}

float ValueNoise(float x, float y, uint32_t seed, int period)
{
    // Floor, not truncation, keeps cells even across zero: x = -0.25 lies in cell -1 at 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
    int y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    float a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
    float c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, uint32_t seed, int octaves, int period)
{
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; o++) {
        sum += ValueNoise(x, y, seed + uint32_t(o) * 1013u, period) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so every octave repeats over the same
        // distance as the first.
        period = period > 0 ? period * 2 : 0;
        weight *= 0.5f;
    }
    // Dividing by the weights used (0.875 for three octaves) restores the full range; octaves must
    // be at least 1.
    return sum / total;
}

Rgb RampColor(const Rgb* stops, int count, float t)
{
    t = Clamp01(t) * float(count - 1);
    int i = int(t);
    // t = 1 lands on the last stop, which has no successor to mix with.
    if (i >= count - 1)
        return stops[count - 1];
    return Mix(stops[i], stops[i + 1], t - float(i));
}

static uint8_t ToByte(float v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(std::lround(v));
}

void PutRgb(Image& im, int x, int y, Rgb c) { SetPixel(im, x, y, ToByte(c.R), ToByte(c.G), ToByte(c.B)); }

static bool IsBlack(const Image& im, int x, int y)
{
    const uint8_t* p = PixelAt(im, x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

void OutlineSprite(Image& im, uint8_t r, uint8_t g, uint8_t b)
{
    // Decide on a copy so the rim never grows from pixels painted in this pass.
    Image src = im;
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            if (!IsBlack(src, x, y))
                continue;
            // The bounds tests come first so no neighbour is read outside the picture; beyond the
            // border counts as black.
            bool touches = (x > 0 && !IsBlack(src, x - 1, y)) || (x + 1 < im.W && !IsBlack(src, x + 1, y))
                || (y > 0 && !IsBlack(src, x, y - 1)) || (y + 1 < im.H && !IsBlack(src, x, y + 1));
            if (touches)
                SetPixel(im, x, y, r, g, b);
        }
}
