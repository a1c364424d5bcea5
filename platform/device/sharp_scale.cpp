// The CPU's sharp scaler. Separable: each source row is scaled across once,
// and each destination row is either that row or a blend of two. Most of a
// sharp picture blends nothing (none of it at an exact multiple), so the
// plan keeps the runs of columns that blend, every other column is a plain
// gather, a row that blends nothing is scaled straight into the destination,
// and the rows that repeat it are copies of the row just written.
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

// The multiple at or above: the smooth step then only ever shrinks, by less
// than one source pixel's share, so every pixel keeps its size within one
// and only its edges blend (a multiple below would stretch every pixel a
// little and blur each across two).
int SharpMultiple(int sw, int sh, int dw, int dh)
{
    return std::max({ 1, (dw + sw - 1) / sw, (dh + sh - 1) / sh });
}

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

// How many columns from x on read consecutive source pixels from
// column[x], each exactly m times (0 when column x is not a source pixel's
// first).
static int CopyLength(const SharpScalePlan& plan, int x, int to)
{
    const int m = plan.Multiple, base = plan.Column[size_t(x)];
    if (x > 0 && plan.Column[size_t(x - 1)] == base && plan.ColumnWeight[size_t(x - 1)] == 0)
        return 0;
    int n = 0;
    while (x + n < to && plan.Column[size_t(x + n)] == base + n / m)
        n++;
    return n - n % m;
}

// Columns that blend nothing between two blends, fewer than this, are
// blended too (by weight 0, which gives the same bytes): a run too short to
// pay for its own loop.
constexpr int ShortestUnblendedRun = 8;

// Splits the columns into runs: blends, copies of at least two source
// pixels, and gathers for what is left between them.
static void PlanRuns(SharpScalePlan& plan)
{
    plan.Runs.clear();
    // Blends and gathers next to their own kind grow one run; each copy is
    // its own, as it starts from a source column of its own.
    auto add = [&](int from, int to, SharpRunKind kind) {
        if (!plan.Runs.empty() && plan.Runs.back().Kind == kind && kind != CopyRun)
            plan.Runs.back().To = to;
        else
            plan.Runs.push_back({ from, to, kind });
    };
    for (int x = 0; x < plan.DestW;) {
        if (plan.ColumnWeight[size_t(x)] != 0) {
            add(x, x + 1, BlendRun);
            x++;
            continue;
        }
        int end = x;
        while (end < plan.DestW && plan.ColumnWeight[size_t(end)] == 0)
            end++;
        if (end - x < ShortestUnblendedRun && x > 0 && end < plan.DestW) {
            add(x, end, BlendRun);
            x = end;
            continue;
        }
        int copy = CopyLength(plan, x, end);
        if (copy >= 2 * plan.Multiple) {
            add(x, x + copy, CopyRun);
            x += copy;
        } else {
            add(x, x + 1, GatherRun);
            x++;
        }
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
    PlanRuns(plan);
    plan.RowsBlend = std::any_of(plan.RowWeight.begin(), plan.RowWeight.end(), [](uint32_t w) { return w != 0; });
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

static inline Bytes Blend2(Bytes a, Bytes b, Lanes w, bool swap = false)
{
    Lanes r = (__builtin_convertvector(a, Lanes) * (256 - w) + __builtin_convertvector(b, Lanes) * w + 128) >> 8;
    // Red and blue trade places while the bytes sit in 16-bit lanes: SSE2
    // shuffles words in place there, where a byte shuffle has no instruction.
    if (swap)
        r = __builtin_shufflevector(r, r, 2, 1, 0, 3, 6, 5, 4, 7);
    return __builtin_convertvector(r, Bytes);
}

static inline Lanes Spread(const uint32_t* w) // two pixels' weights, each in its four lanes
{
    uint16_t a = uint16_t(w[0]), b = uint16_t(w[1]);
    return Lanes { a, a, a, a, b, b, b, b };
}

// Columns from .. to - 1 that blend nothing: each is its source pixel.
static void GatherColumns(const uint32_t* src, const int* column, int from, int to, uint32_t* out, bool swap)
{
    if (swap) {
        for (int x = from; x < to; x++)
            out[x] = SwapRedBlue(src[column[x]]);
    } else {
        for (int x = from; x < to; x++)
            out[x] = src[column[x]];
    }
}

// Columns from .. to - 1, each a blend of its two source pixels.
static void BlendColumns(const SharpScalePlan& plan, const uint32_t* src, int from, int to, uint32_t* out, bool swap)
{
    const int* column = plan.Column.data();
    const int* next = plan.ColumnNext.data();
    const uint32_t* weight = plan.ColumnWeight.data();
    int x = from;
    for (; x + 2 <= to; x += 2) {
        uint32_t a[2] = { src[column[x]], src[column[x + 1]] };
        uint32_t b[2] = { src[next[x]], src[next[x + 1]] };
        Bytes va, vb;
        std::memcpy(&va, a, 8);
        std::memcpy(&vb, b, 8);
        Bytes v = swap ? Blend2(va, vb, Spread(weight + x), true) : Blend2(va, vb, Spread(weight + x));
        std::memcpy(out + x, &v, 8);
    }
    for (; x < to; x++) {
        uint32_t v = Blend(src[column[x]], src[next[x]], weight[x]);
        out[x] = swap ? SwapRedBlue(v) : v;
    }
}

// Columns from .. to - 1 read source pixels first, first + 1, ... each m
// times: a straight copy at m = 1, a replication above.
static void CopyColumns(const uint32_t* src, int m, int from, int to, uint32_t* out, bool swap)
{
    if (m == 1 && !swap) {
        std::memcpy(out + from, src, size_t(to - from) * 4);
        return;
    }
    if (m == 1) {
        for (int x = from; x < to; x++)
            out[x] = SwapRedBlue(src[x - from]);
        return;
    }
    for (int x = from; x < to; x += m) {
        uint32_t v = *src++;
        v = swap ? SwapRedBlue(v) : v;
        for (int k = 0; k < m; k++)
            out[x + k] = v;
    }
}

// Source row `row` (from the top) scaled across into out, run by run.
static void ScaleRow(const SharpScalePlan& plan, const uint32_t* pixels, int row, uint32_t* out, bool swap)
{
    const uint32_t* src = pixels + size_t(plan.SourceH - 1 - row) * size_t(plan.SourceW);
    for (const SharpRun& run : plan.Runs) {
        switch (run.Kind) {
        case BlendRun:
            BlendColumns(plan, src, run.From, run.To, out, swap);
            break;
        case GatherRun:
            GatherColumns(src, plan.Column.data(), run.From, run.To, out, swap);
            break;
        case CopyRun:
            CopyColumns(src + plan.Column[size_t(run.From)], plan.Multiple, run.From, run.To, out, swap);
        }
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
    // Rows that blend need source rows scaled across, a row and the one
    // below it at most, in rising order: two cached rows (by parity) serve.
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
    const uint32_t* plain = nullptr; // the latest destination row that is source row plainRow unblended
    int plainRow = -1;
    size_t bytes = size_t(plan.DestW) * 4;
    for (int y = 0; y < plan.DestH; y++) {
        auto* out = reinterpret_cast<uint32_t*>(dest + size_t(y) * size_t(pitch));
        int r = plan.Row[size_t(y)];
        uint32_t w = plan.RowWeight[size_t(y)];
        if (w != 0) {
            BlendRows(rowAt(r), rowAt(r + 1), w, plan.DestW, out);
        } else if (plan.RowsBlend) { // the row serves blends too: scaled once, into the cache
            std::memcpy(out, rowAt(r), bytes);
        } else if (plain && plainRow == r) {
            std::memcpy(out, plain, bytes);
            plain = out;
        } else {
            ScaleRow(plan, pixels, r, out, swapRedBlue);
            plain = out;
            plainRow = r;
        }
    }
}
