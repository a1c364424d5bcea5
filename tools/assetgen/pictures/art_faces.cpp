// The wallpaper of the turning heart: one 80 x 60 tile, a two-faced undead
// head (two profiles sharing one stitched skull) on violet damask, repeated
// nine by nine. The tile is mirror-symmetric in shape but lit from the upper
// left, so the two faces read as one solid head.
#include <cmath>
#include <vector>

#include "tools/assetgen/pictures/art_portrait.h"
#include "tools/assetgen/pictures/art_raster.h"

namespace {

constexpr int TileW = 80, TileH = 60;

// The left face's outline: the head's leftmost column at a row, from the
// forehead down to the severed neck (the right face mirrors it).
const float Profile[][2] = {
    { 18, 22.0f },
    { 22, 20.5f },
    { 25, 19.5f },
    { 27, 21.5f },
    { 29, 20.0f },
    { 33, 14.0f },
    { 35, 17.5f },
    { 36, 19.0f },
    { 38, 18.0f },
    { 40, 20.8f },
    { 42, 18.5f },
    { 44, 20.5f },
    { 46, 19.5f },
    { 48, 21.0f },
    { 49, 25.0f },
    { 50, 29.0f },
    { 51, 30.0f },
    { 56, 30.0f },
};

float ProfileX(float y)
{
    const int n = int(sizeof Profile / sizeof Profile[0]);
    if (y < Profile[0][0] || y > Profile[n - 1][0])
        return 99.0f;
    for (int i = 1; i < n; i++)
        if (y <= Profile[i][0]) {
            float t = (y - Profile[i - 1][0]) / (Profile[i][0] - Profile[i - 1][0]);
            return Profile[i - 1][1] + (Profile[i][1] - Profile[i - 1][1]) * t;
        }
    return 99.0f;
}

// Inside the head at (x, y), pixel centres, tile coordinates.
bool InHead(float x, float y)
{
    float fx = x < 40.0f ? x : 80.0f - x; // fold the right face onto the left
    float dx = (fx - 40.0f) / 19.0f, dy = (y - 24.0f) / 18.0f;
    if (dx * dx + dy * dy < 1)
        return true;
    // Below the cheeks the two faces part: each has its own jaw and neck,
    // and each neck ends in a ragged cut.
    if (y > 40.0f && std::fabs(x - 40.0f) < (y - 40.0f) * 0.36f)
        return false;
    float bottom = 54.5f + 1.2f * std::sin(x * 1.9f);
    return y < bottom && fx >= ProfileX(y);
}

// Distance from inside the head to its edge, capped: a cheap relief whose
// gradient gives the surface a rounded, sculpted slope at every outline.
float Relief(const std::vector<uint8_t>& inside, int x, int y)
{
    const int reach = 7;
    float best = float(reach);
    for (int dy = -reach; dy <= reach; dy++)
        for (int dx = -reach; dx <= reach; dx++) {
            int sx = x + dx, sy = y + dy;
            bool out = sx < 0 || sy < 0 || sx >= TileW || sy >= TileH || !inside[size_t(sy) * TileW + sx];
            if (out) {
                float d = std::sqrt(float(dx * dx + dy * dy));
                if (d < best)
                    best = d;
            }
        }
    return std::sqrt(best / float(reach)) * 7.0f;
}

Rgb Damask(int x, int y)
{
    // Diamonds of 20 x 15 pixels (four a tile each way) with a dot at each centre.
    int u = x % 20, v = y % 15;
    float du = std::fabs(float(u) - 10.0f) / 10.0f, dv = std::fabs(float(v) - 7.5f) / 7.5f;
    float d = du + dv;
    Rgb c = { 36, 16, 46 };
    if (std::fabs(d - 1.0f) < 0.09f)
        c = { 56, 28, 70 };
    if (d < 0.28f)
        c = { 50, 24, 62 };
    if (d < 0.12f)
        c = { 70, 36, 86 };
    return c;
}

struct Feature
{
    float X, Y, R;
};

Rgb ShadeHead(const std::vector<float>& relief, int x, int y)
{
    auto h = [&](int sx, int sy) {
        sx = sx < 0 ? 0 : (sx >= TileW ? TileW - 1 : sx);
        sy = sy < 0 ? 0 : (sy >= TileH ? TileH - 1 : sy);
        return relief[size_t(sy) * TileW + sx];
    };
    // The relief rounds every outline; a dome over the skull adds the head's volume.
    auto dome = [](int sx, int sy) {
        float dx = (float(sx) - 40.0f) / 24.0f, dy = (float(sy) - 26.0f) / 24.0f;
        return 9.0f * std::sqrt(std::fmax(0.0f, 1.0f - dx * dx - dy * dy));
    };
    float hx = 0.5f * (h(x + 1, y) - h(x - 1, y) + dome(x + 1, y) - dome(x - 1, y));
    float hy = 0.5f * (h(x, y + 1) - h(x, y - 1) + dome(x, y + 1) - dome(x, y - 1));
    float len = std::sqrt(hx * hx + hy * hy + 1.0f);
    float nx = -hx / len, ny = -hy / len, nz = 1.0f / len;
    float diff = std::fmax(0.0f, -0.55f * nx - 0.5f * ny + 0.67f * nz);
    float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
    Rgb skin = { 178, 186, 150 };
    float rot = FractalNoise(fx / 5.0f, fy / 5.0f, 91, 2, 16);
    skin = Mix(skin, Rgb { 120, 104, 136 }, SmoothStep(0.55f, 0.75f, rot) * 0.8f);
    Rgb c = Scale(skin, 0.22f + 0.9f * diff);
    // Hollow cheeks and a shadowed jaw under each face.
    float mx = x < 40 ? fx : 80.0f - fx;
    float cheek = std::exp(-0.5f * ((mx - 28.0f) * (mx - 28.0f) / 6.0f + (fy - 39.0f) * (fy - 39.0f) / 9.0f));
    c = Scale(c, 1.0f - 0.45f * cheek);
    c = Scale(c, 1.0f - 0.5f * SmoothStep(47.0f, 53.0f, fy));
    return c;
}

// Sockets, eyes, nostrils, teeth, the skull's stitched seam, and the blood
// of the severed neck, drawn over the shaded head.
void PaintFeatures(std::vector<Rgb>& tile)
{
    auto put = [&](int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < TileW && y < TileH)
            tile[size_t(y) * TileW + x] = c;
    };
    for (int side = 0; side < 2; side++) {
        auto X = [&](int x) { return side ? 79 - x : x; };
        for (int y = 24; y <= 30; y++)
            for (int x = 21; x <= 29; x++) {
                float dx = (float(x) - 24.8f) / 3.4f, dy = (float(y) - 27.0f) / 2.8f;
                if (dx * dx + dy * dy < 1)
                    put(X(x), y, Rgb { 34, 12, 26 });
            }
        // A glowing eye, two by two, so it survives the wallpaper's zoom.
        put(X(24), 26, Rgb { 255, 90, 60 });
        put(X(25), 26, Rgb { 230, 30, 24 });
        put(X(24), 27, Rgb { 220, 26, 20 });
        put(X(25), 27, Rgb { 150, 10, 12 });
        put(X(16), 34, Rgb { 30, 10, 16 }); // nostril
        put(X(17), 34, Rgb { 60, 26, 34 });
        // The mouth: a dark slit with a few crooked teeth.
        for (int x = 20; x <= 28; x++)
            put(X(x), 40, Rgb { 28, 4, 10 });
        for (int x = 21; x <= 26; x += 2) {
            put(X(x), 39, Rgb { 222, 210, 160 });
            put(X(x), 41, Rgb { 186, 172, 126 });
        }
        // A sunken ridge of cheekbone catches the light.
        for (int x = 22; x <= 29; x++)
            put(X(x), 33 + (x - 22) / 4, side ? Rgb { 150, 156, 124 } : Rgb { 214, 220, 184 });
    }
    // The seam where the two skulls were stitched into one.
    for (int y = 7; y <= 22; y++) {
        put(39, y, Rgb { 70, 24, 40 });
        put(40, y, Rgb { 40, 12, 26 });
        if (y % 3 == 0) {
            put(37, y, Rgb { 24, 16, 22 });
            put(38, y, Rgb { 24, 16, 22 });
            put(41, y, Rgb { 24, 16, 22 });
            put(42, y, Rgb { 24, 16, 22 });
        }
    }
    // Blood on the neck's cut, and drips below it.
    for (int x = 28; x <= 51; x++) {
        float bottom = 54.5f + 1.2f * std::sin((float(x) + 0.5f) * 1.9f);
        int by = int(bottom - 0.01f);
        if (!InHead(float(x) + 0.5f, float(by) + 0.5f))
            continue;
        put(x, by, Rgb { 170, 10, 20 });
        put(x, by - 1, Rgb { 110, 4, 14 });
        if (HashUnit(x, 0, 97) < 0.35f) {
            int len = 1 + int(HashUnit(x, 1, 97) * 3.0f);
            for (int k = 1; k <= len; k++)
                put(x, by + k, k == len ? Rgb { 220, 40, 40 } : Rgb { 150, 6, 16 });
        }
    }
}

std::vector<Rgb> PaintTile()
{
    std::vector<uint8_t> inside(size_t(TileW) * TileH);
    for (int y = 0; y < TileH; y++)
        for (int x = 0; x < TileW; x++)
            inside[size_t(y) * TileW + x] = InHead(float(x) + 0.5f, float(y) + 0.5f);
    std::vector<float> relief(size_t(TileW) * TileH);
    for (int y = 0; y < TileH; y++)
        for (int x = 0; x < TileW; x++)
            relief[size_t(y) * TileW + x] = inside[size_t(y) * TileW + x] ? Relief(inside, x, y) : 0.0f;
    std::vector<Rgb> tile(size_t(TileW) * TileH);
    for (int y = 0; y < TileH; y++)
        for (int x = 0; x < TileW; x++) {
            size_t i = size_t(y) * TileW + x;
            if (inside[i]) {
                tile[i] = ShadeHead(relief, x, y);
                continue;
            }
            bool edge = (x > 0 && inside[i - 1]) || (x + 1 < TileW && inside[i + 1]) || (y > 0 && inside[i - TileW])
                || (y + 1 < TileH && inside[i + TileW]);
            tile[i] = edge ? Rgb { 14, 6, 18 } : Damask(x, y);
        }
    PaintFeatures(tile);
    return tile;
}

} // namespace

Image PaintFacesWallpaper()
{
    std::vector<Rgb> tile = PaintTile();
    Image one = MakeImage(TileW, TileH);
    for (int y = 0; y < TileH; y++)
        for (int x = 0; x < TileW; x++)
            PutDithered(one, x, y, tile[size_t(y) * TileW + x], 16);
    Image im = MakeImage(TileW * 9, TileH * 9);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            const uint8_t* s = PixelAt(one, x % TileW, y % TileH);
            SetPixel(im, x, y, s[0], s[1], s[2]);
        }
    return im;
}
