// Small pixel-art sprites: the skull, the bat's flap cycle, the blood drip
// set and the turning heart. The portrait and the wallpaper are painted in
// art_portrait.cpp and art_faces.cpp.
#include <cmath>

#include "tools/assetgen/pictures/art_portrait.h"
#include "tools/assetgen/pictures/art_raster.h"
#include "tools/assetgen/pictures/pictures.h"

// ---- skull ------------------------------------------------------------------

// Drawn on a 17 x 20 grid of 8 x 8 blocks: the skull chain shows it at
// 64 x 64, where each block still covers three to four screen pixels.
static const char* const SkullRows[20] = {
    "....kkkkkkkkk....",
    "..kkWWWWWWWBBkk..",
    ".kWWWWWWWWWWBBBk.",
    ".kWWWWWWWWWBBBbk.",
    "kWWWWWWWWWBBBBbbk",
    "kWWWWWWWWBBBBBbbk",
    "kWWWBBBBBBBBBBbdk",
    "kWBxxxxBBBxxxxbdk",
    "kBxxrrxxBxxrrxxdk",
    "kBxrRRrxBxrRRrxdk",
    "kbxrRYrxBxrRYrxdk",
    "kbxxrrxbBbxrrxxdk",
    ".kbxxxbBxBbxxxdk.",
    ".kbbbbBxxxBbbbdk.",
    "..kbbbBxkxBbbdk..",
    "..kkWkWkWkWkWkk..",
    "...kWkWkWkWkWk...",
    "...kBkBkBkBkBk...",
    "....kdbbbbbbdk...",
    ".....kkkkkkkk....",
};

static const PaletteLetter SkullPalette[] = {
    { 'k', 24, 16, 14 },
    { 'W', 238, 230, 206 },
    { 'B', 198, 186, 156 },
    { 'b', 142, 128, 102 },
    { 'd', 88, 76, 60 },
    { 'x', 30, 10, 12 },
    { 'r', 130, 0, 6 },
    { 'R', 235, 28, 18 },
    { 'Y', 255, 200, 160 },
};

Image MakeSkullPicture()
{
    Image im = MakeImage(136, 160);
    PaintLetters(im, 0, 0, 8, SkullRows, 20, SkullPalette, int(sizeof SkullPalette / sizeof SkullPalette[0]));
    return im;
}

// ---- bat --------------------------------------------------------------------

struct Pt
{
    float X, Y;
};

// The right wing's membrane in its own frame (x out from the shoulder, y
// down), a unit a pixel: arm up to the wrist, three finger tips, and the
// scalloped trailing edge between them.
static const Pt WingOutline[] = { { 0, -0.8f }, { 5, -3 }, { 13, -1.5f }, { 10.2f, 2.0f }, { 12, 6 }, { 8.8f, 4.6f },
    { 7.2f, 8.5f }, { 4.4f, 5.0f }, { 0.4f, 6.5f } };
static const Pt WingWrist = { 5, -3 };
static const Pt WingFingers[] = { { 13, -1.5f }, { 12, 6 }, { 7.2f, 8.5f } };

// A wing pose: the whole wing turns by Arm degrees about the shoulder (down
// positive), the hand beyond the wrist by Hand degrees more; Span < 1
// foreshortens a wing swung towards or away from the viewer.
struct WingPose
{
    float Arm, Hand, Span;
};

static Pt PoseWingPoint(Pt p, WingPose pose)
{
    const float rad = 3.14159265f / 180.0f;
    if (p.X > WingWrist.X) {
        float a = pose.Hand * rad, dx = p.X - WingWrist.X, dy = p.Y - WingWrist.Y;
        p = { WingWrist.X + dx * std::cos(a) - dy * std::sin(a), WingWrist.Y + dx * std::sin(a) + dy * std::cos(a) };
    }
    p.X *= pose.Span;
    float a = pose.Arm * rad;
    return { p.X * std::cos(a) - p.Y * std::sin(a), p.X * std::sin(a) + p.Y * std::cos(a) };
}

static bool InsidePolygon(const Pt* poly, int n, float x, float y)
{
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((poly[i].Y > y) != (poly[j].Y > y)
            && x < (poly[j].X - poly[i].X) * (y - poly[i].Y) / (poly[j].Y - poly[i].Y) + poly[i].X)
            in = !in;
    return in;
}

static Image MakeBat(WingPose pose)
{
    Image im = MakeImage(32, 32);
    const float shoulderX = 1.8f, shoulderY = 13.6f; // from the body's centre line x = 16
    const int n = int(sizeof WingOutline / sizeof WingOutline[0]);
    Pt wing[n], wrist = PoseWingPoint(WingWrist, pose), fingers[3];
    for (int i = 0; i < n; i++)
        wing[i] = PoseWingPoint(WingOutline[i], pose);
    for (int i = 0; i < 3; i++)
        fingers[i] = PoseWingPoint(WingFingers[i], pose);
    const Pt shoulder = { 0, 0 };
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Mirror the left half onto the right: the bat is symmetric.
            float fx = std::fabs(float(x) + 0.5f - 16.0f), fy = float(y) + 0.5f;
            int cover = 0;
            for (int s = 0; s < 16; s++) {
                float sx = fx - 0.375f + 0.25f * float(s & 3) - shoulderX;
                float sy = fy - 0.375f + 0.25f * float(s >> 2) - shoulderY;
                cover += InsidePolygon(wing, n, sx, sy);
            }
            float wx = fx - shoulderX, wy = fy - shoulderY;
            float body = (fx / 2.6f) * (fx / 2.6f) + ((fy - 16.5f) / 4.6f) * ((fy - 16.5f) / 4.6f);
            float head = (fx * fx + (fy - 11.2f) * (fy - 11.2f)) / (2.4f * 2.4f);
            bool ear = fy > 6.6f && fy < 10.5f && fx > 0.6f && fx < 2.6f - (10.5f - fy) * 0.2f
                && fx > 0.6f + (10.5f - fy) * 0.35f;
            bool foot = fy > 20.5f && fy < 22.5f && fx > 0.6f && fx < 1.8f;
            if (head < 1 || ear) {
                bool eye = fx > 0.6f && fx < 1.8f && fy > 10.4f && fy < 11.6f;
                if (eye)
                    SetPixel(im, x, y, 220, 30, 30);
                else
                    SetPixel(im, x, y, ear && fy < 8.6f ? 70 : 120, ear && fy < 8.6f ? 68 : 118,
                        ear && fy < 8.6f ? 76 : 126);
            } else if (body < 1) {
                int shade = fy < 15 ? 132 : (fy < 19 ? 106 : 84);
                SetPixel(im, x, y, uint8_t(shade), uint8_t(shade - 2), uint8_t(shade + 8));
            } else if (foot) {
                SetPixel(im, x, y, 96, 94, 100);
            } else if (cover >= 7) {
                // The membrane is lighter near the body, darker towards the tips.
                float reach = std::sqrt(wx * wx + wy * wy);
                uint8_t g = uint8_t(reach < 5 ? 80 : 60);
                SetPixel(im, x, y, g, uint8_t(g - 4), uint8_t(g + 8));
            }
        }
    // Arm and finger bones as one-pixel lines over the membrane, both wings.
    for (int side = -1; side <= 1; side += 2) {
        auto toPixel = [&](Pt p) { return Pt { 16.0f + float(side) * (p.X + shoulderX), p.Y + shoulderY }; };
        auto bone = [&](Pt a, Pt b) {
            Pt pa = toPixel(a), pb = toPixel(b);
            int steps = int(std::fmax(std::fabs(pb.X - pa.X), std::fabs(pb.Y - pa.Y))) + 1;
            for (int k = 0; k <= steps; k++) {
                float t = float(k) / float(steps);
                int x = int(std::floor(pa.X + (pb.X - pa.X) * t)), y = int(std::floor(pa.Y + (pb.Y - pa.Y) * t));
                if (x >= 0 && y >= 0 && x < 32 && y < 32 && PixelAt(im, x, y)[0] != 0 && PixelAt(im, x, y)[0] < 100)
                    SetPixel(im, x, y, 142, 140, 152);
            }
        };
        bone(shoulder, wrist);
        for (Pt f : fingers)
            bone(wrist, f);
    }
    OutlineSprite(im, 16, 14, 20);
    return im;
}

// Frames 1-4 loop in flight (up, level, down, rising with the hands
// trailing); frame 5 is a glide with the wings spread flat.
Image MakeBatSprite1() { return MakeBat({ -42, -18, 0.86f }); }
Image MakeBatSprite2() { return MakeBat({ -8, -4, 1.0f }); }
Image MakeBatSprite3() { return MakeBat({ 34, 24, 0.92f }); }
Image MakeBatSprite4() { return MakeBat({ -2, 28, 0.95f }); }
Image MakeBatSprite5() { return MakeBat({ 4, -6, 1.0f }); }

// ---- blood --------------------------------------------------------------------

static const PaletteLetter BloodPalette[] = {
    { 'o', 64, 0, 4 },
    { 'd', 118, 2, 8 },
    { 'r', 168, 8, 12 },
    { 'R', 212, 22, 22 },
    { 'H', 255, 120, 104 },
};
static const int BloodPaletteCount = int(sizeof BloodPalette / sizeof BloodPalette[0]);

// A small blood picture painted from its rows of palette letters, on black.
static Image PaintBlood(int w, const char* const* rows, int count)
{
    Image im = MakeImage(w, count);
    PaintLetters(im, 0, 0, 1, rows, count, BloodPalette, BloodPaletteCount);
    return im;
}

static const char* const DropRows[10] = {
    "...o...",
    "...d...",
    "..ord..",
    "..dRr..",
    ".odRRd.",
    ".dHRRro",
    "odHRRrd",
    "odRRRrd",
    ".odrrdo",
    "..oddo.",
};

Image MakeBloodDrop() { return PaintBlood(7, DropRows, 10); }

static const char* const PuddleRows[7] = {
    "........oooddooo........",
    ".....oodrRRRRRrrddoo....",
    "...odrRHHRRRRRRRrrddo...",
    "..odRHHRRRRRRRRRRrrrddo.",
    ".odrRRRRRRRRRRRRRrrrrddo",
    "odrrrRRRRRRRRRRrrrrrdddo",
    "oddddrrrrrrrrrrrrddddddo",
};

Image MakeBloodPuddle() { return PaintBlood(24, PuddleRows, 7); }

// The drop has just hit: the puddle flattens and throws up a crown.
static const char* const SplashRows[7] = {
    "....o.....oHo.....o.....",
    "...oRo...o.R.o...oRo....",
    ".o..d..odrRRRrdo..d..o..",
    ".Ro..odRRHRRRRRRrdo..oR.",
    "..odrRHRRRRRRRRRRrrddo..",
    ".odrRRRRRRRRRRRRRrrrrdo.",
    "oddrrrrrrrrrrrrrrrrrdddo",
};

Image MakePuddleSplash() { return PaintBlood(24, SplashRows, 7); }

// Droplets thrown from the middle of the bottom edge on ballistic arcs; frame
// k shows them k steps later, so each frame is wider and the drops smaller.
static Image MakeSplash(int frame)
{
    Image im = MakeImage(67, 17);
    const int count = 14;
    for (int i = 0; i < count; i++) {
        float side = (i & 1) ? 1.0f : -1.0f;
        float vx = side * (1.8f + 4.8f * HashUnit(i, 1, 77));
        float vy = 2.6f + 2.4f * HashUnit(i, 2, 77);
        float t = float(frame) * (0.9f + 0.25f * HashUnit(i, 3, 77));
        float x = 33.5f + vx * t;
        float y = 16.0f - (vy * t - 0.6f * t * t);
        int size = HashUnit(i, 4, 77) < 0.45f - 0.08f * float(frame) ? 2 : 1;
        int px = int(std::floor(x)), py = int(std::floor(y));
        if (py > 16)
            py = 16;
        // A falling drop stretches along its path: a tail one pixel behind.
        float dy = vy - 1.2f * t;
        SetPixel(im, px, py, 220, 26, 24);
        if (size == 2) {
            SetPixel(im, px + 1, py, 170, 8, 12);
            SetPixel(im, px, py + 1, 150, 6, 10);
            SetPixel(im, px + 1, py + 1, 118, 2, 8);
            SetPixel(im, px, py, 255, 120, 104);
        }
        int ty = py + (dy > 0 ? 1 + (size == 2) : -1);
        if (frame > 1 && ty >= 0 && ty < 17 && PixelAt(im, px, ty)[0] == 0)
            SetPixel(im, px, ty, 110, 2, 8);
    }
    // The jet in the middle: a column that shoots up a bead, then sinks
    // back while the bead falls.
    static const int column[5] = { 0, 5, 3, 1, 0 };
    static const int bead[5] = { 0, 9, 6, 8, 12 };
    for (int k = 0; k < column[frame]; k++) {
        SetPixel(im, 33, 16 - k, 212, 22, 22);
        if (k < column[frame] - 2) {
            SetPixel(im, 32, 16 - k, 168, 8, 12);
            SetPixel(im, 34, 16 - k, 118, 2, 8);
        }
    }
    SetPixel(im, 33, bead[frame], 255, 120, 104);
    SetPixel(im, 33, bead[frame] + 1, 212, 22, 22);
    SetPixel(im, 34, bead[frame] + 1, 168, 8, 12);
    SetPixel(im, 34, bead[frame], 212, 22, 22);
    return im;
}

Image MakeSplashFrame1() { return MakeSplash(1); }
Image MakeSplashFrame2() { return MakeSplash(2); }
Image MakeSplashFrame3() { return MakeSplash(3); }
Image MakeSplashFrame4() { return MakeSplash(4); }

// ---- portrait and wallpaper ---------------------------------------------------

Image MakeGhoulPortrait() { return PaintGhoulPortrait(); }
Image MakeFacesWallpaper() { return PaintFacesWallpaper(); }

// ---- heart ------------------------------------------------------------------

// The classic heart surface, y up and z towards the viewer: negative inside.
static float HeartField(float x, float y, float z)
{
    float a = x * x + 2.25f * z * z + y * y - 1.0f;
    return a * a * a - x * x * y * y * y - 0.1125f * z * z * y * y * y;
}

struct HeartHit
{
    bool Hit;
    float Nx, Ny, Nz; // unit normal in view space
};

// Depth of the first surface point along an orthographic ray through (x, y)
// towards -z, against the heart turned by `turn` radians about the vertical
// axis; false when the ray misses.
static bool HeartDepth(float x, float y, float turn, float* depth)
{
    float c = std::cos(turn), s = std::sin(turn);
    auto field = [&](float vz) { return HeartField(x * c - vz * s, y, x * s + vz * c); };
    float prev = 1.6f;
    for (float z = 1.6f - 0.01f; z > -1.6f; z -= 0.01f) {
        if (field(z) < 0) {
            float lo = z, hi = prev; // bisect to the surface
            for (int i = 0; i < 20; i++) {
                float mid = 0.5f * (lo + hi);
                (field(mid) < 0 ? lo : hi) = mid;
            }
            *depth = hi;
            return true;
        }
        prev = z;
    }
    return false;
}

// The heart field is flat (a cube) along its middle, so its gradient gives
// no normal there; the normal comes from the depths of neighbouring rays.
static HeartHit TraceHeart(float x, float y, float turn)
{
    HeartHit h = { false, 0, 0, 1 };
    float z;
    if (!HeartDepth(x, y, turn, &z))
        return h;
    const float e = 0.02f;
    auto slope = [&](float dx, float dy) {
        float zp, zm;
        bool p = HeartDepth(x + dx, y + dy, turn, &zp), m = HeartDepth(x - dx, y - dy, turn, &zm);
        if (p && m)
            return (zp - zm) / (2 * e);
        if (p)
            return (zp - z) / e;
        if (m)
            return (z - zm) / e;
        return 0.0f;
    };
    float sx = slope(e, 0), sy = slope(0, e);
    float len = std::sqrt(sx * sx + sy * sy + 1);
    h = { true, -sx / len, -sy / len, 1 / len };
    return h;
}

static const uint8_t HeartRamp[6][3] = {
    { 70, 0, 12 },
    { 122, 4, 20 },
    { 170, 12, 28 },
    { 214, 28, 38 },
    { 246, 84, 84 },
    { 255, 200, 196 },
};

// Lit with a fixed light from the upper left; levels fall into pixel-art
// bands with a Bayer mix where a band edge would be ragged.
static void ShadeHeartPixel(Image& im, int px, int py, const HeartHit& h)
{
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
    float diff = std::fmax(0.0f, h.Nx * lx + h.Ny * ly + h.Nz * lz);
    float hz = lz + 1.0f, hlen = std::sqrt(lx * lx + ly * ly + hz * hz);
    float spec = std::pow(std::fmax(0.0f, (h.Nx * lx + h.Ny * ly + h.Nz * hz) / hlen), 24.0f);
    float level = 0.2f + 3.6f * diff + 3.0f * spec;
    int lo = int(level);
    // Flat bands, mixed by the Bayer pattern only in a narrow seam between two.
    float frac = Clamp01((level - float(lo) - 0.35f) / 0.3f);
    int band = lo + (frac > BayerThreshold(px, py) ? 1 : 0);
    band = band < 0 ? 0 : (band > 5 ? 5 : band);
    SetPixel(im, px, py, HeartRamp[band][0], HeartRamp[band][1], HeartRamp[band][2]);
}

// Heart-space units a pixel and where the heart's origin falls in a 30 x 25
// frame: the heart spans x -1.14..1.14 and y -1.0..1.24 at full face, rows
// 2..22, which leaves room above and below for the outline.
constexpr float HeartUnit = 0.105f;
constexpr float HeartCx = 15.0f, HeartCy = 13.5f;

static void DrawHeartFrame(Image& im, int x0, float turn)
{
    for (int y = 0; y < 25; y++)
        for (int x = 0; x < 30; x++) {
            HeartHit h
                = TraceHeart((float(x) + 0.5f - HeartCx) * HeartUnit, (HeartCy - float(y) - 0.5f) * HeartUnit, turn);
            if (h.Hit)
                ShadeHeartPixel(im, x0 + x, y, h);
        }
}

// The broken heart: the full-face heart cut along a zigzag and its halves
// tipped apart about the bottom point.
static void DrawBrokenHeart(Image& im, int x0)
{
    const float tipX = 16.5f, tipY = 23.0f;
    for (int half = 0; half < 2; half++) {
        float side = half ? 1.0f : -1.0f;
        float a = side * 0.1f, shift = side * 1.6f;
        for (int y = 0; y < 25; y++)
            for (int x = 0; x < 33; x++) {
                // Undo the tilt and shift to find the point of the whole heart.
                float dx = float(x) + 0.5f - tipX - shift, dy = float(y) + 0.5f - tipY;
                float ux = dx * std::cos(a) + dy * std::sin(a), uy = -dx * std::sin(a) + dy * std::cos(a);
                float hx = ux + 15.0f, hy = uy + 23.0f; // frame coordinates of the unbroken heart
                float crack = 15.0f + ((int(hy) / 3) % 2 ? 1.6f : -1.6f) * Clamp01(hy / 4.0f);
                if ((hx < crack) != (half == 0))
                    continue;
                HeartHit h = TraceHeart((hx - HeartCx) * HeartUnit, (HeartCy - hy) * HeartUnit, 0);
                if (h.Hit)
                    ShadeHeartPixel(im, x0 + x, y, h);
            }
    }
}

// Paints the (5, 5, 5) outline: every magenta pixel next to the heart.
static void OutlineOnMagenta(Image& im)
{
    Image src = im;
    auto isBack = [&](int x, int y) {
        const uint8_t* p = PixelAt(src, x, y);
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    };
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            if (!isBack(x, y))
                continue;
            bool near = (x > 0 && !isBack(x - 1, y)) || (x + 1 < im.W && !isBack(x + 1, y))
                || (y > 0 && !isBack(x, y - 1)) || (y + 1 < im.H && !isBack(x, y + 1));
            if (near)
                SetPixel(im, x, y, 5, 5, 5);
        }
}

Image MakeHeartStrip()
{
    Image im = MakeImage(303, 25, 255, 0, 255);
    for (int f = 0; f < 9; f++)
        DrawHeartFrame(im, 30 * f, float(f) * 3.14159265f / 8.0f);
    DrawBrokenHeart(im, 270);
    OutlineOnMagenta(im);
    return im;
}
