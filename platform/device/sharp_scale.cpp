// The CPU's sharp scaler. Separable: each source row is scaled across once
// into a small cache, and each destination row is either a copy of one
// cached row or a blend of two, so the work follows the destination area
// with one table lookup and at most one blend per pixel and pass.
#include "platform/device/sharp_scale.h"

#include <algorithm>
#include <cstring>

ShownRect FitFourThree(int w, int h)
{
    int sw = w, sh = w * 3 / 4;
    if (sh > h) {
        sh = h;
        sw = h * 4 / 3;
    }
    return { (w - sw) / 2, (h - sh) / 2, sw, sh };
}

int SharpMultiple(int sw, int sh, int dw, int dh) { return std::max(1, std::min(dw / sw, dh / sh)); }

// Texel coordinate of destination pixel d's centre in the whole-multiple
// image (scaled = source x multiple), as a GPU's linear filter places it:
// u = (d + 0.5) x scaled / dest - 0.5, split into the left texel and the
// share of the next one in 1/256, clamped at the edges as GL_CLAMP_TO_EDGE.
static void LinearTap(int d, int scaled, int dest, int& texel, uint32_t& weight)
{
    int64_t num = int64_t(2 * d + 1) * scaled - dest; // u x 2 dest
    if (num < 0) {
        texel = 0;
        weight = 0;
        return;
    }
    int64_t den = 2 * int64_t(dest);
    texel = int(num / den);
    weight = uint32_t(((num % den) * 256 + dest) / den);
}

// One axis: which source pixels each destination pixel blends, and how much.
static void PlanAxis(
    int source, int dest, int multiple, std::vector<int>& first, std::vector<int>* next, std::vector<uint32_t>& weights)
{
    int scaled = source * multiple;
    first.resize(size_t(dest));
    weights.resize(size_t(dest));
    if (next)
        next->resize(size_t(dest));
    for (int d = 0; d < dest; d++) {
        int texel;
        uint32_t w;
        LinearTap(d, scaled, dest, texel, w);
        int a = texel / multiple, b = std::min(texel + 1, scaled - 1) / multiple;
        // Both texels inside one source pixel: the whole-multiple step makes
        // them equal, so the pixel is a copy whatever the weight.
        first[size_t(d)] = a;
        weights[size_t(d)] = a == b ? 0 : w;
        if (next)
            (*next)[size_t(d)] = a == b ? a : b;
    }
}

void PlanSharpScale(SharpScalePlan& plan, int sw, int sh, int dw, int dh)
{
    plan.SourceW = sw;
    plan.SourceH = sh;
    plan.DestW = dw;
    plan.DestH = dh;
    plan.Multiple = SharpMultiple(sw, sh, dw, dh);
    PlanAxis(sw, dw, plan.Multiple, plan.Column, &plan.ColumnNext, plan.ColumnWeight);
    PlanAxis(sh, dh, plan.Multiple, plan.Row, nullptr, plan.RowWeight);
    plan.Scratch.assign(2 * size_t(dw), 0);
}

// (a x (256 - w) + b x w + 128) / 256 for each byte, two bytes per multiply:
// the lanes hold at most 255 x 256 + 128, so they never carry into each other.
static inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t iw = 256 - w;
    uint32_t rb = (((a & 0xff00ffu) * iw + (b & 0xff00ffu) * w + 0x800080u) >> 8) & 0xff00ffu;
    uint32_t ga = (((a >> 8) & 0xff00ffu) * iw + ((b >> 8) & 0xff00ffu) * w + 0x800080u) & 0xff00ff00u;
    return rb | ga;
}

static inline uint32_t SwapRedBlue(uint32_t v) { return (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16; }

// The same blend two pixels at a time, one 16-bit lane per byte: the
// compiler turns it into a handful of vector instructions, and the sums stay
// below 65536 exactly as above, so both give the same bytes.
using Bytes = uint8_t __attribute__((vector_size(8)));
using Lanes = uint16_t __attribute__((vector_size(16)));

static inline Bytes Blend2(Bytes a, Bytes b, Lanes w)
{
    Lanes r = (__builtin_convertvector(a, Lanes) * (256 - w) + __builtin_convertvector(b, Lanes) * w + 128) >> 8;
    return __builtin_convertvector(r, Bytes);
}

static inline Lanes Spread(const uint32_t* w) // two pixels' weights, each in its four lanes
{
    uint16_t a = uint16_t(w[0]), b = uint16_t(w[1]);
    return Lanes { a, a, a, a, b, b, b, b };
}

// Source row `row` (from the top) scaled across into out.
static void ScaleRow(const SharpScalePlan& plan, const uint32_t* pixels, int row, uint32_t* out, bool swap)
{
    const uint32_t* src = pixels + size_t(plan.SourceH - 1 - row) * size_t(plan.SourceW);
    const int* column = plan.Column.data();
    const int* next = plan.ColumnNext.data();
    const uint32_t* weight = plan.ColumnWeight.data();
    int x = 0;
    for (; x + 2 <= plan.DestW; x += 2) {
        uint32_t a[2] = { src[column[x]], src[column[x + 1]] };
        uint32_t b[2] = { src[next[x]], src[next[x + 1]] };
        Bytes va, vb;
        std::memcpy(&va, a, 8);
        std::memcpy(&vb, b, 8);
        Bytes v = Blend2(va, vb, Spread(weight + x));
        if (swap) // red and blue trade places in each pixel
            v = __builtin_shufflevector(v, v, 2, 1, 0, 3, 6, 5, 4, 7);
        std::memcpy(out + x, &v, 8);
    }
    for (; x < plan.DestW; x++) {
        uint32_t v = Blend(src[column[x]], src[next[x]], weight[x]);
        out[x] = swap ? SwapRedBlue(v) : v;
    }
}

// out = upper and lower blended by w, two pixels at a time.
static void BlendRows(const uint32_t* upper, const uint32_t* lower, uint32_t w, int n, uint32_t* out)
{
    const uint32_t ws[2] = { w, w };
    const Lanes lanes = Spread(ws);
    int x = 0;
    for (; x + 2 <= n; x += 2) {
        Bytes a, b;
        std::memcpy(&a, upper + x, 8);
        std::memcpy(&b, lower + x, 8);
        Bytes v = Blend2(a, b, lanes);
        std::memcpy(out + x, &v, 8);
    }
    for (; x < n; x++)
        out[x] = Blend(upper[x], lower[x], w);
}

void RunSharpScale(SharpScalePlan& plan, const uint32_t* pixels, uint8_t* dest, int pitch, bool swapRedBlue)
{
    // Source rows are needed in rising order, a row and the one below it at
    // most, so two cached rows (by parity) serve every destination row.
    int cached[2] = { -1, -1 };
    uint32_t* rows[2] = { plan.Scratch.data(), plan.Scratch.data() + plan.DestW };
    auto rowAt = [&](int r) {
        uint32_t* buffer = rows[r & 1];
        if (cached[r & 1] != r) {
            ScaleRow(plan, pixels, r, buffer, swapRedBlue);
            cached[r & 1] = r;
        }
        return buffer;
    };
    for (int y = 0; y < plan.DestH; y++) {
        auto* out = reinterpret_cast<uint32_t*>(dest + size_t(y) * size_t(pitch));
        int r = plan.Row[size_t(y)];
        uint32_t w = plan.RowWeight[size_t(y)];
        const uint32_t* upper = rowAt(r);
        if (w == 0) {
            std::memcpy(out, upper, size_t(plan.DestW) * 4);
            continue;
        }
        BlendRows(upper, rowAt(r + 1), w, plan.DestW, out);
    }
}
