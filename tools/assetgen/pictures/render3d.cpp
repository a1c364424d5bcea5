// Pictures ray-marched from a 3D distance shape: the red blood cell turning in
// seven frames, and the violet microscope slide full of cells.
#include "tools/assetgen/pictures/gen_noise.h"
#include "tools/assetgen/pictures/pictures.h"

#include <algorithm>
#include <cmath>

using namespace grow;

// ---- the cell ---------------------------------------------------------------------

// A red blood cell of radius 1 around the z axis: a torus for the thick rim
// blended into a thin disc, which leaves the dimple in the middle on both sides.
static const float RimRadius = 0.68f, RimTube = 0.32f;

static float CellSdf(float x, float y, float z)
{
    float q = std::sqrt(x * x + y * y);
    float rim = std::sqrt((q - RimRadius) * (q - RimRadius) + z * z) - RimTube;
    float dx = q - 0.7f, dz = std::fabs(z) - 0.13f;
    float disc = std::min(std::max(dx, dz), 0.0f)
        + std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) + std::max(dz, 0.0f) * std::max(dz, 0.0f));
    return SmoothMin(rim, disc, 0.16f);
}

// The view of the cell: tilted by Tilt about the screen's x axis, then turned
// by Spin about the line of sight (radians).
struct CellView
{
    float Tilt, Spin;
};

// World (screen x right, y down, z towards the viewer) into cell space: undo
// the spin, then the tilt.
static void ToCell(const CellView& v, float x, float y, float z, float& cx, float& cy, float& cz)
{
    float cs = std::cos(v.Spin), ss = std::sin(v.Spin);
    float x1 = cs * x + ss * y, y1 = -ss * x + cs * y;
    float ct = std::cos(v.Tilt), st = std::sin(v.Tilt);
    cx = x1;
    cy = ct * y1 + st * z;
    cz = -st * y1 + ct * z;
}

// Cell space back into the world: tilt, then spin.
static void ToWorld(const CellView& v, float x, float y, float z, float& wx, float& wy, float& wz)
{
    float ct = std::cos(v.Tilt), st = std::sin(v.Tilt);
    float y1 = ct * y - st * z;
    wz = st * y + ct * z;
    float cs = std::cos(v.Spin), ss = std::sin(v.Spin);
    wx = cs * x - ss * y1;
    wy = ss * x + cs * y1;
}

// Width and height on screen of the cell seen in view v, from points on the
// rim torus (which holds the whole shape).
static void CellExtent(const CellView& v, float& w, float& h)
{
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 180; i++)
        for (int j = 0; j < 24; j++) {
            float th = float(i) * 6.2831853f / 180.0f, ps = float(j) * 6.2831853f / 24.0f;
            float r = RimRadius + RimTube * std::cos(ps);
            float wx, wy, wz;
            ToWorld(v, r * std::cos(th), r * std::sin(th), RimTube * std::sin(ps), wx, wy, wz);
            minX = std::min(minX, wx);
            maxX = std::max(maxX, wx);
            minY = std::min(minY, wy);
            maxY = std::max(maxY, wy);
        }
    w = maxX - minX;
    h = maxY - minY;
}

// Marches the orthographic ray through screen point (x, y) (cell units).
// Returns false on a miss; on a hit gives the Lambert and highlight terms of
// a light from the upper left front, and the depth z of the hit.
static bool MarchCell(const CellView& v, float x, float y, float& diffuse, float& highlight, float& depth)
{
    float z = 1.5f;
    for (int step = 0; step < 80 && z > -1.5f; step++) {
        float cx, cy, cz;
        ToCell(v, x, y, z, cx, cy, cz);
        float d = CellSdf(cx, cy, cz);
        if (d < 0.0015f) {
            // Normal from the gradient of the distance, in world space.
            const float e = 0.004f;
            float nx = 0, ny = 0, nz = 0;
            float px, py, pz;
            ToCell(v, x + e, y, z, px, py, pz);
            nx = CellSdf(px, py, pz);
            ToCell(v, x - e, y, z, px, py, pz);
            nx -= CellSdf(px, py, pz);
            ToCell(v, x, y + e, z, px, py, pz);
            ny = CellSdf(px, py, pz);
            ToCell(v, x, y - e, z, px, py, pz);
            ny -= CellSdf(px, py, pz);
            ToCell(v, x, y, z + e, px, py, pz);
            nz = CellSdf(px, py, pz);
            ToCell(v, x, y, z - e, px, py, pz);
            nz -= CellSdf(px, py, pz);
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;
            const float lx = -0.48f, ly = -0.58f, lz = 0.66f;
            diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            // Blinn highlight with the viewer straight ahead.
            float hx = lx, hy = ly, hz = lz + 1.0f;
            float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            highlight = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 28.0f);
            depth = z;
            return true;
        }
        z -= std::max(d * 0.9f, 0.002f);
    }
    return false;
}

// Paints the cell seen in view v, centred at (cx, cy), `scale` pixels per
// unit, quantised to the ramp, with a one-pixel outline in `outline` around
// it. Pixels are painted over whatever lies below (painter's order).
static void PaintCell(Image& im, const CellView& v, float cx, float cy, float scale, const Rgb8* ramp, int rampSize,
    Rgb8 outline, float light)
{
    int x0 = std::max(0, int(cx - scale * 1.05f) - 2), x1 = std::min(im.W - 1, int(cx + scale * 1.05f) + 2);
    int y0 = std::max(0, int(cy - scale * 1.05f) - 2), y1 = std::min(im.H - 1, int(cy + scale * 1.05f) + 2);
    int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    if (bw <= 0 || bh <= 0)
        return;
    std::vector<int8_t> hit(size_t(bw) * bh, 0);
    std::vector<Rgb8> col(size_t(bw) * bh);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            float diffuse, highlight, depth;
            if (!MarchCell(
                    v, (float(x) + 0.5f - cx) / scale, (float(y) + 0.5f - cy) / scale, diffuse, highlight, depth))
                continue;
            float t = light * (0.12f + 0.7f * diffuse + 0.1f * depth) + 0.55f * highlight;
            size_t i = size_t(y - y0) * bw + (x - x0);
            hit[i] = 1;
            col[i] = RampDither(ramp, rampSize, t, x, y);
        }
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            size_t i = size_t(y - y0) * bw + (x - x0);
            if (hit[i]) {
                PutRgb(im, x, y, col[i]);
                continue;
            }
            bool edge = false;
            for (int k = 0; k < 4 && !edge; k++) {
                int nx = x - x0 + (k == 0) - (k == 1), ny = y - y0 + (k == 2) - (k == 3);
                edge = nx >= 0 && ny >= 0 && nx < bw && ny < bh && hit[size_t(ny) * bw + nx];
            }
            if (edge)
                PutRgb(im, x, y, outline);
        }
}

// ---- BloodCellFrame0..6 ----------------------------------------------------------------

static const Rgb8 CellRedRamp[]
    = { { 64, 4, 10 }, { 100, 8, 16 }, { 140, 14, 22 }, { 180, 26, 30 }, { 218, 58, 52 }, { 248, 150, 136 } };
static const Rgb8 CellOutline = { 26, 2, 6 };

// One frame: the tilt is chosen so the cell's outline, turned by `spin`,
// has the frame's proportions, then the cell is scaled to fill the frame.
static Image MakeCellFrame(int w, int h, float spinDegrees)
{
    Image im = MakeImage(w, h, 0, 0, 0);
    const float pad = 1.5f; // room for the outline
    float target = (float(w) - 2 * pad) / (float(h) - 2 * pad);
    CellView best { 0, spinDegrees * 0.017453293f };
    float bestError = 1e9f;
    for (int i = 0; i <= 880; i++) {
        CellView v { float(i) * 0.1f * 0.017453293f, best.Spin };
        float ew, eh;
        CellExtent(v, ew, eh);
        float error = std::fabs(std::log((ew / eh) / target));
        if (error < bestError) {
            bestError = error;
            best = v;
        }
    }
    float ew, eh;
    CellExtent(best, ew, eh);
    float scale = std::min((float(w) - 2 * pad) / ew, (float(h) - 2 * pad) / eh);
    PaintCell(im, best, float(w) * 0.5f, float(h) * 0.5f, scale, CellRedRamp, 6, CellOutline, 1.0f);
    return im;
}

// Seven turns of the one cell; the spin picks which way the disc leans.
Image MakeBloodCellFrame0() { return MakeCellFrame(56, 52, 8); }
Image MakeBloodCellFrame1() { return MakeCellFrame(36, 48, 80); }
Image MakeBloodCellFrame2() { return MakeCellFrame(35, 73, 96); }
Image MakeBloodCellFrame3() { return MakeCellFrame(57, 47, 18); }
Image MakeBloodCellFrame4() { return MakeCellFrame(53, 25, -4); }
Image MakeBloodCellFrame5() { return MakeCellFrame(63, 51, -20); }
Image MakeBloodCellFrame6() { return MakeCellFrame(43, 47, 110); }

// ---- BloodCellsPicture -------------------------------------------------------------------

static const Rgb8 VioletRamp[] = { { 38, 16, 58 }, { 62, 28, 92 }, { 92, 44, 128 }, { 124, 64, 160 }, { 158, 96, 190 },
    { 196, 142, 220 }, { 232, 200, 244 } };
static const Rgb8 SlideRamp[] = { { 8, 4, 14 }, { 18, 8, 30 }, { 30, 14, 46 }, { 44, 22, 64 }, { 58, 30, 80 } };

Image MakeBloodCellsPicture()
{
    Image im = MakeImage(320, 240);
    const uint32_t seed = 0xCE115;
    // The slide: stained plasma, dark at the rim of the microscope's field.
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float fx = float(x), fy = float(y);
            float plasma = 0.5f + 0.5f * FbmNoise(fx / 30.0f, fy / 30.0f, 0, 0, 4, 0.5f, seed);
            float r = std::sqrt((fx - 160) * (fx - 160) + (fy - 120) * (fy - 120)) / 190.0f;
            PutRgb(im, x, y, RampDither(SlideRamp, 5, plasma * (1.0f - r * r), x, y));
        }
    // Cells, smallest (deepest, dimmest) first so nearer ones overlap them.
    GenRng rng = MakeRng(seed);
    struct Placed
    {
        float X, Y, R, Tilt, Spin;
    };
    std::vector<Placed> cells;
    // One cell per square of a jittered 10 x 8 grid keeps the slide evenly
    // crowded; a second, deeper layer of smaller cells shows between them.
    for (int layer = 0; layer < 2; layer++)
        for (int gy = 0; gy < 8; gy++)
            for (int gx = 0; gx < 10; gx++) {
                float x = (float(gx) + RngRange(rng, 0.1f, 0.9f)) * 33.0f - 5.0f;
                float y = (float(gy) + RngRange(rng, 0.1f, 0.9f)) * 31.0f - 4.0f;
                float r = layer == 0 ? RngRange(rng, 9, 14) : RngRange(rng, 15, 22);
                if (layer == 1 && RngFloat(rng) < 0.45f)
                    continue;
                cells.push_back(
                    { x, y, r, RngRange(rng, 0, 1.3f) * RngRange(rng, 0.3f, 1.0f), RngRange(rng, 0, 3.1415927f) });
            }
    std::sort(cells.begin(), cells.end(), [](const Placed& a, const Placed& b) { return a.R < b.R; });
    for (const Placed& c : cells) {
        float fr = std::sqrt((c.X - 160) * (c.X - 160) + (c.Y - 120) * (c.Y - 120)) / 190.0f;
        float light = (0.45f + 0.55f * (c.R - 9) / 13) * (1.0f - 0.6f * fr * fr);
        PaintCell(im, CellView { c.Tilt, c.Spin }, c.X, c.Y, c.R, VioletRamp, 7, Rgb8 { 20, 6, 32 }, light);
    }
    KeepOpaque(im);
    return im;
}
