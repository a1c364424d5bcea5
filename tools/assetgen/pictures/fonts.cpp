// The lettering pictures: the chrome and neon font sheets and the green
// credit titles, all rendered from the stroke glyphs of art_glyphs.
#include <cmath>
#include <cstring>

#include "tools/assetgen/pictures/art_glyphs.h"
#include "tools/assetgen/pictures/art_raster.h"
#include "tools/assetgen/pictures/pictures.h"

// Distance to a glyph and its outward direction, by central differences.
struct StrokeSample
{
    float Dist;
    float Nx, Ny; // unit vector away from the nearest stroke (0, 0 on it)
};

static StrokeSample SampleStroke(int code, const GlyphPlacement& at, float px, float py)
{
    const float e = 0.35f;
    StrokeSample s;
    s.Dist = StrokeDistance(code, at, px, py);
    float gx = StrokeDistance(code, at, px + e, py) - StrokeDistance(code, at, px - e, py);
    float gy = StrokeDistance(code, at, px, py + e) - StrokeDistance(code, at, px, py - e);
    float len = std::sqrt(gx * gx + gy * gy);
    s.Nx = len > 1e-4f ? gx / len : 0;
    s.Ny = len > 1e-4f ? gy / len : 0;
    return s;
}

// ---- chrome -----------------------------------------------------------------

// The sheet may hold 16 colours: black, the outline and a 13-step ramp from
// bruised purple through pink to white. Every chrome pixel is a ramp entry.
constexpr int ChromeRampSize = 13;
static const Rgb ChromeStops[] = {
    { 34, 6, 52 },
    { 86, 18, 116 },
    { 168, 40, 150 },
    { 236, 92, 184 },
    { 255, 170, 222 },
    { 255, 255, 255 },
};
static const uint8_t ChromeOutline[3] = { 22, 3, 30 };

static Rgb ChromeRamp(int level)
{
    return RampColor(
        ChromeStops, int(sizeof ChromeStops / sizeof ChromeStops[0]), float(level) / float(ChromeRampSize - 1));
}

static void PutChromeLevel(Image& im, int x, int y, float level)
{
    float q = Clamp01(level) * float(ChromeRampSize - 1);
    int lo = int(q);
    int step = lo + ((q - float(lo)) > BayerThreshold(x, y) ? 1 : 0);
    if (step > ChromeRampSize - 1)
        step = ChromeRampSize - 1;
    Rgb c = ChromeRamp(step);
    SetPixel(im, x, y, uint8_t(std::lround(c.R)), uint8_t(std::lround(c.G)), uint8_t(std::lround(c.B)));
}

// A chrome letter reflects a sky that brightens to a white horizon, then the
// dark ground below it; the bevel bends the horizon line near the edges.
static float ChromeLevel(float yRel, const StrokeSample& s, float radius)
{
    float edge = Clamp01(s.Dist / radius);
    float slope = edge * edge;             // how far the bevel tilts the surface here
    float t = yRel + s.Ny * slope * 0.22f; // the reflected direction's height
    float level;
    if (t < 0.47f)
        level = 0.38f + 0.48f * SmoothStep(0.0f, 0.47f, t);
    else if (t < 0.53f)
        level = 1.0f; // the horizon line
    else
        level = 0.04f + 0.62f * SmoothStep(0.53f, 1.05f, t);
    float light = -(s.Nx * 0.6f + s.Ny * 0.8f) * slope; // light from the upper left
    level += light * 0.35f;
    return level;
}

static void DrawChromeGlyph(Image& im, int code, int cellX, int cellY)
{
    GlyphPlacement at;
    at.ScaleX = 2.3f;
    at.ScaleY = 2.0f;
    at.X = float(cellX) + 16.0f - 4.0f * at.ScaleX;
    at.Y = float(cellY) + 3.0f;
    const float radius = 2.7f;
    for (int y = cellY; y < cellY + 32; y++)
        for (int x = cellX; x < cellX + 32; x++) {
            StrokeSample s = SampleStroke(code, at, float(x) + 0.5f, float(y) + 0.5f);
            if (s.Dist <= radius) {
                float yRel = (float(y) + 0.5f - at.Y) / (GlyphCapHeight * at.ScaleY);
                PutChromeLevel(im, x, y, ChromeLevel(yRel, s, radius));
            } else if (s.Dist <= radius + 1.3f) {
                SetPixel(im, x, y, ChromeOutline[0], ChromeOutline[1], ChromeOutline[2]);
            }
        }
}

static int TinyTextWidth(const char* text) { return int(std::strlen(text)) * 4 - 1; }

static void DrawTinyText(Image& im, int x, int y, const char* text, Rgb color)
{
    for (; *text; text++, x += 4) {
        const char* const* rows = TinyGlyph(*text);
        if (!rows)
            continue;
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 3; c++)
                if (rows[r][c] == '#')
                    PutRgb(im, x + c, y + r, color);
    }
}

Image MakeChromeFontSheet()
{
    Image im = MakeImage(320, 200);
    for (int j = 0; j < 60; j++)
        if (HasStrokeGlyph(32 + j))
            DrawChromeGlyph(im, 32 + j, 32 * (j % 10), 32 * (j / 10));
    const char* print = "QUILLMOOR CHROME FONT - GROWN FROM CODE";
    DrawTinyText(im, (320 - TinyTextWidth(print)) / 2, 193, print, ChromeRamp(7));
    return im;
}

// ---- neon -------------------------------------------------------------------

// A neon letter is a fat stroke whose rim glows: a hot core on the rim, a
// violet haze filling the body and a short halo outside, all inside the cell's
// window so the cut glyphs never lose a lit pixel.
static void DrawNeonGlyph(Image& im, int code, int winX, int winY)
{
    GlyphPlacement at;
    at.ScaleX = 1.55f;
    at.ScaleY = 1.03f;
    at.DescentScale = 0.7f;
    at.X = float(winX) + 10.5f - 4.0f * at.ScaleX;
    at.Y = float(winY) + 3.5f;
    const float body = 2.0f;
    for (int y = winY; y < winY + 20; y++)
        for (int x = winX; x < winX + 21; x++) {
            // 2 x 2 samples a pixel keep the thin rim even along diagonals.
            float rim = 0, haze = 0;
            for (int k = 0; k < 4; k++) {
                float d = StrokeDistance(
                    code, at, float(x) + 0.25f + 0.5f * float(k & 1), float(y) + 0.25f + 0.5f * float(k >> 1));
                float e = (d - body) / 0.7f;
                rim += std::exp(-e * e) * 0.25f;
                float inner = 0.22f + 0.38f * (d / body) * (d / body);
                haze += (d < body ? inner : 0.6f * std::exp(-(d - body) / 1.1f)) * 0.25f;
            }
            Rgb c = Add(Scale(Rgb { 120, 40, 235 }, haze), Scale(Rgb { 175, 95, 255 }, rim));
            if (rim > 0.5f)
                c = Mix(c, Rgb { 250, 225, 255 }, Clamp01((rim - 0.5f) * 2.2f));
            if (c.R + c.G + c.B < 36)
                continue; // faint haze would only darken the backdrop: leave it see-through
            PutRgb(im, x, y, c);
        }
}

Image MakeNeonFontSheet()
{
    Image im = MakeImage(320, 310);
    for (int j = 0; j < 100; j++) {
        int code = 32 + j;
        if (code < 127 && HasStrokeGlyph(code))
            DrawNeonGlyph(im, code, 32 * (j % 10) + 5, 31 * (j / 10) + 6);
    }
    return im;
}

// ---- credits ----------------------------------------------------------------

static float Advance(char ch) { return ch == ' ' ? 6.0f : 11.0f; }

static float TextUnits(const char* text)
{
    float w = 0;
    for (const char* p = text; *p; p++)
        w += Advance(*p);
    return w - 3.0f; // no gap after the last letter
}

static float TextDistance(
    const char* text, float originX, float originY, float sx, float sy, float px, float py, float* localY)
{
    float best = 1e9f, gx = 0;
    for (const char* p = text; *p; p++) {
        GlyphPlacement at;
        at.X = originX + gx * sx;
        at.Y = originY;
        at.ScaleX = sx;
        at.ScaleY = sy;
        if (px > at.X - 8 && px < at.X + 8 * sx + 8) {
            float d = StrokeDistance(*p, at, px, py);
            if (d < best)
                best = d;
        }
        gx += Advance(*p);
    }
    *localY = (py - originY) / (GlyphCapHeight * sy);
    return best;
}

// Slime-green pixel lettering with a bevel, a dark rim and a few drips
// hanging from the letters' lower edges: fitted to the picture's size.
static Image GreenTitle(int w, int h, const char* text, uint32_t seed)
{
    Image im = MakeImage(w, h);
    const float radius = h > 38 ? 2.4f : 2.2f;
    const float dripRoom = 5.0f;
    float units = TextUnits(text);
    float sx = (float(w) - 2.0f - 2.0f * radius) / units;
    float sy = (float(h) - 2.0f - 2.0f * radius - dripRoom) / GlyphCapHeight;
    if (sy > sx * 1.45f)
        sy = sx * 1.45f; // keep the letters from turning into pickets
    if (sx > sy * 1.1f)
        sx = sy * 1.1f;
    float ox = (float(w) - units * sx) * 0.5f;
    float oy = (float(h) - dripRoom - GlyphCapHeight * sy) * 0.5f;
    const Rgb stops[] = { { 200, 255, 120 }, { 120, 225, 60 }, { 50, 160, 30 }, { 20, 90, 22 } };
    Image mask = MakeImage(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float localY = 0;
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = TextDistance(text, ox, oy, sx, sy, px, py, &localY);
            if (d > radius)
                continue;
            float e = 0.4f, dummy;
            float gx = TextDistance(text, ox, oy, sx, sy, px + e, py, &dummy)
                - TextDistance(text, ox, oy, sx, sy, px - e, py, &dummy);
            float gy = TextDistance(text, ox, oy, sx, sy, px, py + e, &dummy)
                - TextDistance(text, ox, oy, sx, sy, px, py - e, &dummy);
            float len = std::sqrt(gx * gx + gy * gy) + 1e-6f;
            float slope = Clamp01(d / radius);
            float light = -(gx / len * 0.6f + gy / len * 0.8f) * slope;
            float t = Clamp01(localY * 0.85f + 0.1f - light * 0.45f);
            Rgb c = RampColor(stops, 4, t);
            if (light > 0.55f)
                c = Mix(c, Rgb { 235, 255, 200 }, 0.7f);
            PutDithered(im, x, y, c, 9);
            if (PixelAt(im, x, y)[0] + PixelAt(im, x, y)[1] + PixelAt(im, x, y)[2] == 0)
                SetPixel(im, x, y, 0, 32, 0);
            SetPixel(mask, x, y, 255, 255, 255);
        }
    // Drips: from a few flat undersides, a run two pixels wide that thins
    // and ends in a round drop.
    int lastDrip = -8;
    for (int x = 1; x < w - 2; x++) {
        int bottom = -1;
        for (int y = h - 1; y >= 0; y--)
            if (PixelAt(mask, x, y)[0] && PixelAt(mask, x + 1, y)[0]) {
                bottom = y;
                break;
            }
        if (bottom < h / 2 || x - lastDrip < 6 || HashUnit(x, 7, seed) > 0.16f)
            continue;
        if (PixelAt(mask, x - 1, bottom)[0] == 0 || PixelAt(mask, x + 2, bottom)[0] == 0)
            continue; // only from a flat underside
        lastDrip = x;
        int len = 2 + int(HashUnit(x, 11, seed) * (float(h - 3 - bottom) - 2.0f));
        for (int k = 1; k <= len; k++) {
            SetPixel(im, x, bottom + k, 60, 175, 40);
            if (k < len / 2 + 1)
                SetPixel(im, x + 1, bottom + k, 35, 130, 28);
        }
        int dropY = bottom + len + 1;
        SetPixel(im, x, dropY, 150, 240, 90);
        SetPixel(im, x + 1, dropY, 60, 175, 40);
        SetPixel(im, x, dropY + 1, 40, 140, 30);
        SetPixel(im, x + 1, dropY + 1, 30, 110, 25);
    }
    OutlineSprite(im, 4, 22, 6);
    return im;
}

Image MakeCreditCodeLabel() { return GreenTitle(76, 38, "CODE", 11); }
Image MakeCreditCodeName() { return GreenTitle(75, 39, "SKRAWL", 12); }
Image MakeCreditGraphicsLabel() { return GreenTitle(122, 39, "GRAPHICS", 13); }
Image MakeCreditGraphicsName() { return GreenTitle(234, 40, "GROWN FROM CODE", 14); }
Image MakeCreditMusicLabel() { return GreenTitle(80, 37, "MUSIC", 15); }
Image MakeCreditMusicName() { return GreenTitle(174, 36, "OSSUARY CHOIR", 16); }
