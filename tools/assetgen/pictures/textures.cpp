// The textured pictures: the loading screen, the flesh of the tunnel, the
// terrain's height map and the sky over the terrain.
#include "tools/assetgen/pictures/gen_font.h"
#include "tools/assetgen/pictures/gen_noise.h"
#include "tools/assetgen/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace grow;

// ---- LoadingPicture ----------------------------------------------------------------

// Dark clotted red up to wet pink.
static const Rgb8 GoreRamp[] = { { 22, 2, 6 }, { 44, 4, 10 }, { 70, 8, 16 }, { 98, 12, 22 }, { 128, 18, 28 },
    { 158, 28, 34 }, { 188, 46, 44 }, { 214, 78, 66 }, { 236, 128, 110 } };
static const int GoreRampSize = int(sizeof GoreRamp / sizeof GoreRamp[0]);

// The bar the loading intro fills: black inside, white frame two pixels wide.
static const int BarInsideLeft = 51, BarInsideRight = 272, BarInsideTop = 120, BarInsideBottom = 135;

// Warped noise folds into itself like tissue: feed noise into its own coordinates.
static float OrganicHeight(float x, float y, uint32_t seed)
{
    float qx = FbmNoise(x, y, 0, 0, 4, 0.5f, seed);
    float qy = FbmNoise(x + 5.2f, y + 1.3f, 0, 0, 4, 0.5f, seed + 7);
    float rx = FbmNoise(x + 3.0f * qx + 1.7f, y + 3.0f * qy + 9.2f, 0, 0, 4, 0.5f, seed + 17);
    float ry = FbmNoise(x + 3.0f * qx + 8.3f, y + 3.0f * qy + 2.8f, 0, 0, 4, 0.5f, seed + 29);
    return FbmNoise(x + 3.0f * rx, y + 3.0f * ry, 0, 0, 5, 0.55f, seed + 41);
}

static bool InBarFrame(int x, int y)
{
    return x >= BarInsideLeft - 2 && x <= BarInsideRight + 2 && y >= BarInsideTop - 2 && y <= BarInsideBottom + 2;
}

static bool InBarInside(int x, int y)
{
    return x >= BarInsideLeft && x <= BarInsideRight && y >= BarInsideTop && y <= BarInsideBottom;
}

// A line of 5 x 7 letters in bone white with a dark outline and drop shadow.
static void DrawTitleText(Image& im, const char* text, int scale, int top)
{
    int w = GlyphLineWidth(int(std::strlen(text))) * scale;
    int left = (im.W - w) / 2;
    for (int y = top - 3; y < top + 7 * scale + 4; y++)
        for (int x = left - 3; x < left + w + 4; x++) {
            bool ink = TextInk(text, scale, x - left, y - top);
            bool shadow = TextInk(text, scale, x - left - scale / 2 - 1, y - top - scale / 2 - 1);
            bool rim = false;
            for (int d = 0; d < 4 && !ink; d++)
                rim = rim || TextInk(text, scale, x - left + (d == 0) - (d == 1), y - top + (d == 2) - (d == 3));
            if (ink) {
                // Bone lit from above: lighter in the upper rows of each letter.
                float t = float(y - top) / float(7 * scale);
                float v = 236 - 70 * t;
                PutDithered(im, x, y, v, v * 0.93f, v * 0.82f, 32);
            } else if (rim || shadow) {
                SetPixel(im, x, y, 14, 2, 4);
            }
        }
}

Image MakeLoadingPicture()
{
    Image im = MakeImage(320, 240);
    HeightField hf = MakeHeightField(im.W, im.H);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            HeightAt(hf, x, y) = OrganicHeight(float(x) / 70.0f, float(y) / 70.0f, 0x10AD);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float h = HeightAt(hf, x, y);
            float lit = LightAt(hf, x, y, 60.0f, -1.0f, -1.2f, 1.0f, false);
            // Veins: where the folded noise crosses zero the tissue creases.
            float crease = Smoothstep(0.06f, 0.0f, std::fabs(h));
            float dx = (float(x) - 160.0f) / 200.0f, dy = (float(y) - 120.0f) / 150.0f;
            float vignette = 1.0f - 0.55f * Clamp01(dx * dx + dy * dy);
            float t = (0.25f + 0.6f * lit + 0.35f * h - 0.35f * crease) * vignette;
            PutRgb(im, x, y, RampDither(GoreRamp, GoreRampSize, t, x, y));
        }
    // A darker soaked band under the title and around the bar keeps them legible.
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float band = Smoothstep(18.0f, 0.0f, SdRoundBox(float(x) - 161.5f, float(y) - 127.5f, 122.0f, 18.0f, 6.0f));
            if (band > 0) {
                uint8_t* p = PixelAt(im, x, y);
                for (int c = 0; c < 3; c++)
                    p[c] = uint8_t(float(p[c]) * (1.0f - 0.6f * band));
            }
        }
    DrawTitleText(im, "QUILLMOOR", 4, 40);
    DrawTitleText(im, "LOADING...", 2, 158);
    KeepOpaque(im);
    for (int y = BarInsideTop - 2; y <= BarInsideBottom + 2; y++)
        for (int x = BarInsideLeft - 2; x <= BarInsideRight + 2; x++) {
            if (InBarInside(x, y))
                SetPixel(im, x, y, 0, 0, 0);
            else if (InBarFrame(x, y))
                SetPixel(im, x, y, 255, 255, 255);
        }
    return im;
}

// ---- FleshTexture ------------------------------------------------------------------

static const Rgb8 FleshRamp[] = { { 30, 2, 10 }, { 56, 6, 16 }, { 86, 10, 22 }, { 116, 16, 28 }, { 146, 24, 34 },
    { 174, 38, 42 }, { 200, 60, 54 }, { 222, 92, 76 }, { 240, 140, 120 }, { 252, 200, 180 } };
static const int FleshRampSize = int(sizeof FleshRamp / sizeof FleshRamp[0]);

Image MakeFleshTexture()
{
    const int size = 256, cells = 8;
    const uint32_t seed = 0xF1E5;
    Image im = MakeImage(size, size);
    HeightField hf = MakeHeightField(size, size);
    std::vector<float> vein(size_t(size) * size), tint(size_t(size) * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Every noise below repeats across the texture's edges: the
            // coordinates run 0..cells and the periods are whole cells.
            float u = float(x) * cells / size, v = float(y) * cells / size;
            float wu = u + 0.35f * FbmNoise(u, v, cells, cells, 3, 0.5f, seed + 1);
            float wv = v + 0.35f * FbmNoise(u + 3.1f, v + 7.7f, cells, cells, 3, 0.5f, seed + 2);
            WorleyResult big = WorleyNoise(wu, wv, cells, cells, 0.9f, seed + 3);
            WorleyResult small = WorleyNoise(u * 4, v * 4, cells * 4, cells * 4, 0.9f, seed + 4);
            float dome = std::sqrt(Smoothstep(0.0f, 0.55f, big.F2 - big.F1));
            float pores = Smoothstep(0.0f, 0.3f, small.F2 - small.F1);
            float grain = FbmNoise(u * 2, v * 2, cells * 2, cells * 2, 3, 0.5f, seed + 5);
            HeightAt(hf, x, y) = dome + 0.12f * pores + 0.06f * grain;
            // Thin veins where a low noise crosses zero.
            float n = FbmNoise(u * 0.5f, v * 0.5f, cells / 2, cells / 2, 4, 0.55f, seed + 6);
            vein[size_t(y) * size + x] = Smoothstep(0.035f, 0.0f, std::fabs(n));
            tint[size_t(y) * size + x] = HashUnit(big.CellX, big.CellY, seed + 7);
        }
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float h = HeightAt(hf, x, y);
            float lit = LightAt(hf, x, y, 14.0f, -0.8f, -1.0f, 1.0f, true);
            float wet = std::pow(lit, 24.0f);
            float t = 0.1f + 0.45f * lit * h + 0.18f * h + 0.12f * tint[size_t(y) * size + x] + 0.35f * wet;
            t -= 0.3f * vein[size_t(y) * size + x];
            PutRgb(im, x, y, RampDither(FleshRamp, FleshRampSize, t, x, y));
        }
    KeepOpaque(im);
    return im;
}

// ---- NoiseTexture ------------------------------------------------------------------

Image MakeNoiseTexture()
{
    const int size = 300, cells = 5;
    Image im = MakeImage(size, size);
    std::vector<float> v(size_t(size) * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) * cells / size, w = float(y) * cells / size;
            v[size_t(y) * size + x] = FbmNoise(u, w, cells, cells, 6, 0.5f, 0x7E44A);
        }
    // Stretch the values over the whole range, leaving the extreme 0.5 % out,
    // then bend the curve so valleys spread out flat and peaks rise sharply.
    std::vector<float> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    float lo = sorted[sorted.size() / 200], hi = sorted[sorted.size() - 1 - sorted.size() / 200];
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float t = Clamp01((v[size_t(y) * size + x] - lo) / (hi - lo));
            uint8_t g = uint8_t(std::lround(255.0f * std::pow(t, 1.25f)));
            SetPixel(im, x, y, g, g, g, 255);
        }
    return im;
}

// ---- CloudsPicture -------------------------------------------------------------------

static const float Horizon = 100.0f; // canvas row where the cloud sea meets the sky
static const float SunX = 226.0f, SunY = 86.0f, SunRadius = 17.0f;

static void SkyColour(int x, int y, float& r, float& g, float& b)
{
    float t = Clamp01(float(y) / Horizon);
    // Bruised violet at the top, blood red lower down, ember orange at the horizon.
    float t2 = t * t;
    r = Mix(14, 120, t) + 120 * t2 * t2;
    g = Mix(4, 14, t) + 90 * t2 * t2 * t2;
    b = Mix(34, 40, t) + 10 * t2;
    float dx = float(x) - SunX, dy = float(y) - SunY;
    float dist = std::sqrt(dx * dx + dy * dy * 2.0f);
    float glow = std::exp(-dist / 46.0f);
    r += 150 * glow;
    g += 100 * glow;
    b += 40 * glow;
    // Thin streaks of cloud across the sky, lit from below near the sun.
    float streak = FbmNoise(float(x) / 90.0f, float(y) / 7.0f, 0, 0, 4, 0.5f, 0xC10D);
    float cover = Smoothstep(0.05f, 0.35f, streak) * Smoothstep(10.0f, 50.0f, float(y));
    float rim = std::exp(-dist / 70.0f);
    r = Mix(r, 60 + 190 * rim, cover * 0.8f);
    g = Mix(g, 12 + 110 * rim * rim, cover * 0.8f);
    b = Mix(b, 40 + 20 * rim, cover * 0.8f);
}

static float CloudHeight(float u, float v) { return FbmNoise(u, v, 0, 0, 5, 0.5f, 0xC10E); }

Image MakeCloudsPicture()
{
    Image im = MakeImage(320, 240);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float r, g, b;
            SkyColour(x, y, r, g, b);
            float dx = float(x) - SunX, dy = float(y) - SunY;
            float sd = std::sqrt(dx * dx + dy * dy);
            if (sd < SunRadius) {
                // The sun, with the dark bands of heat haze across its lower half.
                float band = std::sin((float(y) - SunY) * 0.9f);
                bool cut = dy > 2 && band > 1.0f - 0.12f * dy;
                float core = 1.0f - sd / SunRadius;
                if (!cut) {
                    r = 255;
                    g = 170 + 80 * core;
                    b = 90 + 110 * core;
                }
            }
            float below = float(y) - Horizon;
            if (below > 0) {
                // Perspective over a flat sea of clouds: rows near the horizon are far away.
                float depth = 40.0f / (below + 1.5f);
                float u = (float(x) - 160.0f) * depth / 60.0f, v = depth * 3.0f;
                float h = CloudHeight(u, v);
                float hs = CloudHeight(u + 0.05f * (SunX - float(x)) / 160.0f, v + 0.08f);
                float lit = Clamp01(0.5f + 6.0f * (h - hs));
                float puff = Clamp01(0.5f + 0.8f * h);
                float near = Clamp01(below / 140.0f);
                float sunCol = std::exp(-std::fabs(float(x) - SunX) / (30.0f + below * 0.8f));
                float cr = 40 + 110 * puff + 110 * lit * puff + 90 * sunCol * (1 - near);
                float cg = 8 + 30 * puff + 70 * lit * puff * puff + 60 * sunCol * (1 - near);
                float cb = 36 + 30 * puff + 20 * lit;
                // Darker and more violet towards the viewer, hazy towards the horizon.
                cr *= 1.0f - 0.45f * near;
                cg *= 1.0f - 0.45f * near;
                cb *= 1.0f - 0.2f * near;
                float haze = std::exp(-below / 10.0f);
                r = Mix(cr, 235, haze * 0.8f);
                g = Mix(cg, 120, haze * 0.8f);
                b = Mix(cb, 70, haze * 0.8f);
            }
            PutDithered(im, x, y, r, g, b, 24);
        }
    KeepOpaque(im);
    return im;
}
