// Blits of a sprite's display rectangle onto the frame: scaled, mirrored and
// turned, nearest sampling (bilinear when smoothing is asked for). Every blit
// clips first and then walks only the destination pixels that are on the
// frame, so a display size of thousands of pixels costs no more than the
// screen area it covers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/draw/compositor.h"
#include "platform/draw/compositor.h"

namespace {

// Per-blit lookup tables of the axis-aligned path: the source word offset
// contributed by each frame column and each frame row.
int32_t ColumnTable[FrameW];
int32_t RowTable[FrameH];

// Source words of one frame row, gathered before blending so the blend runs
// over two plain arrays.
uint32_t GatheredRow[FrameW];

// ---- pixel operations ------------------------------------------------------
// Small records whose Pixel the compiler inlines into the loops; alpha (top
// byte) is 0 exactly for transparent pixels. Each Pixel is a select, not a
// branch, so the row loops over plain arrays vectorise.

struct OpaqueOp // transparent shows black
{
    uint32_t Pixel(uint32_t s, uint32_t) const { return (s >> 24) ? (s & 0xffffff) : 0u; }
};

struct CopyOp // full intensity: opaque pixels replace the frame
{
    uint32_t Pixel(uint32_t s, uint32_t d) const { return (s >> 24) ? (s & 0xffffff) : d; }
};

// (src x i + dst x (255 - i) + 127) / 255 per channel. Red and blue ride in
// one word as two 16-bit lanes (each lane stays below 65536), and x / 255 is
// (x + 1 + (x >> 8)) >> 8, exact for every x up to 255 x 255 + 127.
inline uint32_t MixPixel(uint32_t srcRB, uint32_t srcG, uint32_t d, uint32_t inverse)
{
    uint32_t rb = srcRB + (d & 0xff00ff) * inverse;
    uint32_t g = srcG + ((d >> 8) & 0xff) * inverse;
    rb = ((rb + 0x10001 + ((rb >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
    g = (g + 1 + (g >> 8)) >> 8;
    return rb | (g << 8);
}

struct BlendOp
{
    uint32_t Intensity, Inverse;
    uint32_t Pixel(uint32_t s, uint32_t d) const
    {
        uint32_t mixed
            = MixPixel((s & 0xff00ff) * Intensity + 0x7f007f, ((s >> 8) & 0xff) * Intensity + 0x7f, d, Inverse);
        return (s >> 24) ? mixed : d;
    }
};

struct TintOp // the tint's share of the sum is the same for every pixel
{
    uint32_t TintRB, TintG, Inverse;
    uint32_t Pixel(uint32_t s, uint32_t d) const { return (s >> 24) ? MixPixel(TintRB, TintG, d, Inverse) : d; }
};

uint32_t* FrameRow(int py) { return FrameWords() + size_t(FrameH - 1 - py) * FrameW; }

// ceil(n / 2) for any sign.
int64_t CeilHalf(int64_t n) { return n >= 0 ? (n + 1) / 2 : -((-n) / 2); }

// ---- axis-aligned blits (angle 0, 90, 180 or 270) --------------------------
// Worked in doubled coordinates so every quantity is an integer: a pixel
// centre is 2p + 1, the rectangle's centre 2x + dw. L is twice the
// pre-turn position inside the display rectangle (0 .. 2 dw), and the source
// index is L x w / (2 dw): floor((d + 0.5) x w / dw) for an unturned pixel d,
// which replicates exactly for whole factors and does not drift for others.

struct AxisBlit
{
    int X0, X1, Y0, Y1; // visible frame rectangle, half-open
    int Repeat;         // 1 or 2: ColumnTable runs through consecutive source columns, each this often; else 0
};

int32_t SourceColumn(int64_t L, int64_t displaySize, int32_t w)
{
    int64_t c = L * w / (2 * displaySize);
    return int32_t(std::min<int64_t>(c, w - 1));
}

int32_t SourceRowOffset(int64_t L, int64_t displaySize, int32_t w, int32_t h)
{
    int64_t r = std::min<int64_t>(L * h / (2 * displaySize), h - 1);
    return int32_t((h - 1 - r) * w); // rows are stored bottom first
}

// Fills ColumnTable and RowTable for quarter turn q; false when nothing shows.
bool PlanAxisBlit(
    const Sprite& sp, int x, int y, int64_t dw, int64_t dh, bool mirrorX, bool mirrorY, int q, AxisBlit& plan)
{
    int64_t cx2 = 2 * int64_t(x) + dw, cy2 = 2 * int64_t(y) + dh;
    int64_t screenW = (q & 1) ? dh : dw, screenH = (q & 1) ? dw : dh;
    plan.X0 = int(std::max<int64_t>(0, CeilHalf(cx2 - screenW - 1)));
    plan.X1 = int(std::min<int64_t>(FrameW, CeilHalf(cx2 + screenW - 1)));
    plan.Y0 = int(std::max<int64_t>(0, CeilHalf(cy2 - screenH - 1)));
    plan.Y1 = int(std::min<int64_t>(FrameH, CeilHalf(cy2 + screenH - 1)));
    if (plan.X0 >= plan.X1 || plan.Y0 >= plan.Y1)
        return false;
    // Inverse turn of (rx, ry) by q quarters clockwise: (u, v) =
    // (rx, ry), (ry, -rx), (-rx, -ry), (-ry, rx).
    for (int px = plan.X0; px < plan.X1; ++px) {
        int64_t rx = 2 * int64_t(px) + 1 - cx2;
        int64_t L = (q == 0) ? rx + dw : (q == 1) ? -rx + dh : (q == 2) ? -rx + dw : rx + dh;
        if (q & 1) {
            if (mirrorY)
                L = 2 * dh - L;
            ColumnTable[px] = SourceRowOffset(L, dh, sp.Width, sp.Height);
        } else {
            if (mirrorX)
                L = 2 * dw - L;
            ColumnTable[px] = SourceColumn(L, dw, sp.Width);
        }
    }
    plan.Repeat = 0;
    for (int r = 1; r <= 2 && !plan.Repeat; ++r) {
        bool runs = true;
        for (int px = plan.X0; px < plan.X1 && runs; ++px)
            runs = ColumnTable[px] == ColumnTable[plan.X0] + (px - plan.X0) / r;
        plan.Repeat = runs ? r : 0;
    }
    for (int py = plan.Y0; py < plan.Y1; ++py) {
        int64_t ry = 2 * int64_t(py) + 1 - cy2;
        int64_t L = (q == 0) ? ry + dh : (q == 1) ? ry + dw : (q == 2) ? -ry + dh : -ry + dw;
        if (q & 1) {
            if (mirrorX)
                L = 2 * dw - L;
            RowTable[py] = SourceColumn(L, dw, sp.Width);
        } else {
            if (mirrorY)
                L = 2 * dh - L;
            RowTable[py] = SourceRowOffset(L, dh, sp.Width, sp.Height);
        }
    }
    return true;
}

// out[px] = op(row[ColumnTable[px]]) across the visible columns. The
// unturned blits at their own size or doubled (the Canvas, most of the
// show) read the source row straight, each word once.
template <class Op> void GatherRow(const uint32_t* row, const AxisBlit& plan, uint32_t* __restrict out, Op op)
{
    if (plan.Repeat == 1) {
        const uint32_t* src = row + ColumnTable[plan.X0] - plan.X0;
        for (int px = plan.X0; px < plan.X1; ++px)
            out[px] = op(src[px]);
    } else if (plan.Repeat == 2) {
        const uint32_t* src = row + ColumnTable[plan.X0];
        int px = plan.X0;
        for (; px + 2 <= plan.X1; px += 2, ++src)
            out[px] = out[px + 1] = op(*src);
        if (px < plan.X1)
            out[px] = op(*src);
    } else {
        for (int px = plan.X0; px < plan.X1; ++px)
            out[px] = op(row[ColumnTable[px]]);
    }
}

template <class Op> void RunAxisBlit(const uint32_t* pixels, const AxisBlit& plan, Op op)
{
    // Quake's warp trick: both tables are built once, so gathering a row is
    // one lookup per pixel, row[column[px]]; a frame row that samples the
    // same source row as the one above reuses the gathered words. The blend
    // then runs over two plain arrays.
    for (int py = plan.Y0; py < plan.Y1; ++py) {
        if (py == plan.Y0 || RowTable[py] != RowTable[py - 1])
            GatherRow(pixels + RowTable[py], plan, GatheredRow, [](uint32_t s) { return s; });
        const uint32_t* __restrict src = GatheredRow;
        uint32_t* __restrict dst = FrameRow(py);
        for (int px = plan.X0; px < plan.X1; ++px)
            dst[px] = op.Pixel(src[px], dst[px]);
    }
}

void RunAxisOpaque(const uint32_t* pixels, const AxisBlit& plan)
{
    // Magnified rows repeat: a frame row that samples the same source row as
    // the one above it is a copy of that row.
    size_t bytes = size_t(plan.X1 - plan.X0) * 4;
    for (int py = plan.Y0; py < plan.Y1; ++py) {
        uint32_t* dst = FrameRow(py);
        if (py > plan.Y0 && RowTable[py] == RowTable[py - 1]) {
            std::memcpy(dst + plan.X0, FrameRow(py - 1) + plan.X0, bytes);
            continue;
        }
        GatherRow(pixels + RowTable[py], plan, dst, [](uint32_t s) { return OpaqueOp {}.Pixel(s, 0); });
    }
}

// ---- turned blits (any other angle) ---------------------------------------
// Each frame pixel centre is turned back about the rectangle's centre and
// scaled into source pixels; along a row that is a straight line, stepped in
// 32.32 fixed point. Each row walks only the span whose samples can fall
// inside the source (solved per row, widened by one pixel), and the per-pixel
// bounds test is a pair of unsigned compares.

struct Span
{
    double Lo, Hi; // range of t where 0 <= f0 + t d < limit
};

Span SolveSpan(double f0, double d, double limit)
{
    if (d == 0.0)
        return (f0 >= 0.0 && f0 < limit) ? Span { -1e18, 1e18 } : Span { 1.0, 0.0 };
    double a = (0.0 - f0) / d, b = (limit - f0) / d;
    return a < b ? Span { a, b } : Span { b, a };
}

// Smoothing: bilinear over the opaque ones of the four source pixels around
// the sample point (32.32 position fx, fy); the nearest pixel alone decides
// transparency, so keyed edges stay crisp and no key colour bleeds in.
inline uint32_t SmoothSample(const uint32_t* top, int32_t w, int32_t h, int64_t fx, int64_t fy)
{
    uint32_t nearest = top[(fx >> 32) - (fy >> 32) * w];
    if (!(nearest >> 24))
        return nearest;
    int64_t u = fx - (int64_t(1) << 31), v = fy - (int64_t(1) << 31); // from pixel centres
    uint32_t wu = uint32_t(u >> 24) & 0xff, wv = uint32_t(v >> 24) & 0xff;
    int32_t x0 = std::max(int32_t(u >> 32), 0), y0 = std::max(int32_t(v >> 32), 0);
    int32_t x1 = std::min(int32_t(u >> 32) + 1, w - 1), y1 = std::min(int32_t(v >> 32) + 1, h - 1);
    const uint32_t p[4] = { top[x0 - int64_t(y0) * w], top[x1 - int64_t(y0) * w], top[x0 - int64_t(y1) * w],
        top[x1 - int64_t(y1) * w] };
    const uint32_t weight[4] = { (256 - wu) * (256 - wv), wu * (256 - wv), (256 - wu) * wv, wu * wv };
    uint32_t r = 0, g = 0, b = 0, total = 0;
    for (int k = 0; k < 4; ++k) {
        uint32_t wk = (p[k] >> 24) ? weight[k] : 0u;
        r += (p[k] & 0xff) * wk;
        g += ((p[k] >> 8) & 0xff) * wk;
        b += ((p[k] >> 16) & 0xff) * wk;
        total += wk;
    }
    if (total == 0)
        return nearest;
    return ((r + total / 2) / total) | ((g + total / 2) / total) << 8 | ((b + total / 2) / total) << 16 | 0xff000000u;
}

template <bool Smooth, class Op>
void RunTurnedBlit(
    const Sprite& sp, int x, int y, double dw, double dh, bool mirrorX, bool mirrorY, double degrees, Op op)
{
    double radians = degrees * 0.017453292519943295;
    double c = std::cos(radians), s = std::sin(radians);
    double cx = x + dw * 0.5, cy = y + dh * 0.5;
    double ex = std::fabs(c) * dw * 0.5 + std::fabs(s) * dh * 0.5;
    double ey = std::fabs(s) * dw * 0.5 + std::fabs(c) * dh * 0.5;
    int x0 = int(std::max(0.0, std::floor(cx - ex))), x1 = int(std::min(double(FrameW), std::ceil(cx + ex) + 1));
    int y0 = int(std::max(0.0, std::floor(cy - ey))), y1 = int(std::min(double(FrameH), std::ceil(cy + ey) + 1));
    if (x0 >= x1 || y0 >= y1)
        return;
    const int32_t w = sp.Width, h = sp.Height;
    double kx = (mirrorX ? -1.0 : 1.0) * w / dw, ky = (mirrorY ? -1.0 : 1.0) * h / dh;
    // Source position, pixels: sx = kx (rx c + ry s) + w / 2, sy = ky (-rx s + ry c) + h / 2.
    double stepX = kx * c, stepY = -ky * s;
    constexpr double One = 4294967296.0; // 1.0 in 32.32
    const uint64_t limitX = uint64_t(w) << 32, limitY = uint64_t(h) << 32;
    int64_t fixStepX = std::llround(stepX * One), fixStepY = std::llround(stepY * One);
    const uint32_t* top = sp.Pixels.data() + size_t(h - 1) * size_t(w);
    for (int py = y0; py < y1; ++py) {
        double rx = x0 + 0.5 - cx, ry = py + 0.5 - cy;
        double sx = kx * (rx * c + ry * s) + w * 0.5;
        double sy = ky * (-rx * s + ry * c) + h * 0.5;
        Span a = SolveSpan(sx, stepX, w), b = SolveSpan(sy, stepY, h);
        double lo = std::max(a.Lo, b.Lo), hi = std::min(a.Hi, b.Hi);
        if (!(lo <= hi))
            continue;
        // Clamped in double before converting: the solved ends can be huge.
        int start = int(std::clamp(std::floor(x0 + lo) - 1, double(x0), double(x1)));
        int end = int(std::clamp(std::ceil(x0 + hi) + 1, double(x0), double(x1)));
        if (start >= end)
            continue;
        int64_t fx = std::llround((sx + (start - x0) * stepX) * One);
        int64_t fy = std::llround((sy + (start - x0) * stepY) * One);
        uint32_t* dst = FrameRow(py);
        for (int px = start; px < end; ++px, fx += fixStepX, fy += fixStepY) {
            if (uint64_t(fx) < limitX && uint64_t(fy) < limitY) {
                uint32_t sample = Smooth ? SmoothSample(top, w, h, fx, fy) : top[(fx >> 32) - (fy >> 32) * w];
                dst[px] = op.Pixel(sample, dst[px]);
            }
        }
    }
}

// ---- dispatch ------------------------------------------------------------

template <class Op> void BlitWith(const Sprite& sp, int x, int y, Op op, bool opaque)
{
    int64_t dw = sp.DisplayWidth, dh = sp.DisplayHeight;
    bool mirrorX = dw < 0, mirrorY = dh < 0;
    dw = mirrorX ? -dw : dw;
    dh = mirrorY ? -dh : dh;
    if (dw == 0 || dh == 0 || sp.Pixels.empty())
        return;
    // Whole quarter turns take the exact integer path (the angle is kept
    // in [0, 360), and whole-degree steps stay exact in a double).
    double angle = sp.Angle;
    int q = angle == 0.0 ? 0 : angle == 90.0 ? 1 : angle == 180.0 ? 2 : angle == 270.0 ? 3 : -1;
    if (SmoothingRequested()) {
        RunTurnedBlit<true>(sp, x, y, double(dw), double(dh), mirrorX, mirrorY, angle, op);
        return;
    }
    if (q < 0) {
        RunTurnedBlit<false>(sp, x, y, double(dw), double(dh), mirrorX, mirrorY, angle, op);
        return;
    }
    AxisBlit plan;
    if (!PlanAxisBlit(sp, x, y, dw, dh, mirrorX, mirrorY, q, plan))
        return;
    if (opaque)
        RunAxisOpaque(sp.Pixels.data(), plan);
    else
        RunAxisBlit(sp.Pixels.data(), plan, op);
}

} // namespace

void BlitOpaque(SpriteHandle s, int x, int y)
{
    if (const Sprite* sp = FindSprite(s))
        BlitWith(*sp, x, y, OpaqueOp {}, true);
}

void BlitBlended(SpriteHandle s, int x, int y, int intensity)
{
    const Sprite* sp = FindSprite(s);
    if (!sp || intensity <= 0)
        return;
    if (intensity >= 255) {
        BlitWith(*sp, x, y, CopyOp {}, false);
        return;
    }
    uint32_t i = uint32_t(intensity);
    BlitWith(*sp, x, y, BlendOp { i, 255 - i }, false);
}

void BlitBlendedTint(SpriteHandle s, int x, int y, int intensity, Color tint)
{
    const Sprite* sp = FindSprite(s);
    if (!sp || intensity <= 0)
        return;
    uint32_t i = uint32_t(std::min(intensity, 255));
    // At 255 the frame's share is 0 and the result is the tint itself.
    uint32_t rb = (tint & 0xff00ff) * i + 0x7f007f, g = ((tint >> 8) & 0xff) * i + 0x7f;
    BlitWith(*sp, x, y, TintOp { rb, g, 255 - i }, false);
}
