// The CPU's sharp scaler. Separable: each source row is scaled across once,
// straight into the destination, in runs (copies and replications of
// consecutive source pixels, plain gathers, blends); a destination row that
// repeats it is a copy, and one that blends mixes two rows already written.
// An exact multiple so costs about a memcpy of its bytes.
#include "platform/device/sharp_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
constexpr bool HaveSse2 = true;
#else
constexpr bool HaveSse2 = false;
#endif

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
int SharpMultiple(int sw, int sh, int dw, int dh) { return std::max({ 1, (dw + sw - 1) / sw, (dh + sh - 1) / sh }); }

// u x 2 dest, exactly in integers; clamped at the edges as GL_CLAMP_TO_EDGE.
SharpTap SharpTapAt(int d, int source, int dest, int k)
{
    const int scaled = source * k;
    const int64_t num = int64_t(2 * d + 1) * scaled - dest, den = 2 * int64_t(dest);
    int texel = 0;
    uint32_t w = 0;
    if (num > 0) {
        texel = int(num / den);
        w = uint32_t(((num % den) * 256 + dest) / den);
    }
    if (w == 256) { // rounded up to the whole next texel
        texel++;
        w = 0;
    }
    // Both texels inside one source pixel: the whole-multiple step made them
    // equal, so the pixel is a copy whatever the weight.
    int a = texel / k, b = std::min(texel + 1, scaled - 1) / k;
    if (a == b || w == 0)
        return { a, a, 0 };
    return { a, b, w };
}

static void PlanGrowingAxis(
    int source, int dest, int k, std::vector<int>& first, std::vector<int>& next, std::vector<uint32_t>& weights)
{
    first.resize(size_t(dest));
    next.resize(size_t(dest));
    weights.resize(size_t(dest));
    for (int d = 0; d < dest; d++) {
        SharpTap t = SharpTapAt(d, source, dest, k);
        first[size_t(d)] = t.First;
        next[size_t(d)] = t.Next;
        weights[size_t(d)] = t.Weight;
    }
}

// Area coverage along an axis that shrinks. In units of 1 / (source x dest)
// of the axis, source pixel i spans [i dest, (i + 1) dest) and destination
// pixel d spans [d source, (d + 1) source). Weights are differences of the
// rounded share of the span before each source edge, so they sum to 256.
static void PlanShrinkingAxis(int source, int dest, std::vector<int>& first, int& taps, std::vector<uint32_t>& weights)
{
    taps = std::min(source, (source + dest - 1) / dest + 1);
    first.resize(size_t(dest));
    weights.assign(size_t(dest) * size_t(taps), 0);
    for (int d = 0; d < dest; d++) {
        const int64_t lo = int64_t(d) * source, hi = lo + source;
        auto before = [&](int64_t t) {
            t = std::clamp(t, lo, hi);
            return uint32_t(((t - lo) * 512 + source) / (2 * int64_t(source)));
        };
        int i0 = std::min(int(lo / dest), source - taps); // taps past the span weigh 0
        first[size_t(d)] = i0;
        for (int t = 0; t < taps; t++) {
            int64_t i = i0 + t;
            weights[size_t(d) * size_t(taps) + size_t(t)] = before((i + 1) * dest) - before(i * dest);
        }
    }
}

// Destination columns from x on that read Column[x] alone.
static int GroupLength(const SharpScalePlan& plan, int x)
{
    int n = 0;
    while (x + n < plan.DestW && plan.ColumnWeight[size_t(x + n)] == 0
        && plan.Column[size_t(x + n)] == plan.Column[size_t(x)])
        n++;
    return n;
}

// Columns that blend nothing between two blends, fewer than this, are
// blended too (by weight 0, which gives the same bytes): a run too short to
// pay for its own loop.
constexpr int ShortestUnblendedRun = 8;

// Unblended columns from x (a source pixel's first) to before `end`: as many
// whole groups of one length as follow on consecutive source pixels.
static int CopyLength(const SharpScalePlan& plan, int x, int end, int group)
{
    int n = group;
    while (x + n < end && GroupLength(plan, x + n) == group
        && plan.Column[size_t(x + n)] == plan.Column[size_t(x)] + n / group)
        n += group;
    return std::min(n, end - x);
}

// Splits the columns into runs: blends, copies of at least two source
// pixels, and gathers for what is left between them.
static void PlanRuns(SharpScalePlan& plan)
{
    plan.Runs.clear();
    // Blends and gathers next to their own kind grow one run; each copy is
    // its own, as it starts from a source column of its own.
    auto add = [&](int from, int to, SharpRunKind kind, int repeat) {
        if (!plan.Runs.empty() && plan.Runs.back().Kind == kind && kind != CopyRun)
            plan.Runs.back().To = to;
        else
            plan.Runs.push_back({ from, to, kind, repeat });
    };
    for (int x = 0; x < plan.DestW;) {
        if (plan.ColumnWeight[size_t(x)] != 0) {
            add(x, x + 1, BlendRun, 1);
            x++;
            continue;
        }
        int end = x;
        while (end < plan.DestW && plan.ColumnWeight[size_t(end)] == 0)
            end++;
        if (end - x < ShortestUnblendedRun && x > 0 && end < plan.DestW) {
            add(x, end, BlendRun, 1);
            x = end;
            continue;
        }
        bool groupStart = x == 0 || plan.Column[size_t(x - 1)] != plan.Column[size_t(x)];
        int group = GroupLength(plan, x), copy = groupStart ? CopyLength(plan, x, end, group) : 0;
        if (copy >= 2 * group && copy % group == 0) {
            add(x, x + copy, CopyRun, group);
            x += copy;
        } else {
            add(x, x + 1, GatherRun, 1);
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
    plan.Shrinks = dw < sw || dh < sh;
    plan.Runs.clear();
    plan.ColumnLanes.clear();
    if (plan.Shrinks) {
        PlanShrinkingAxis(sw, dw, plan.Column, plan.ColumnTaps, plan.ColumnTapWeight);
        PlanShrinkingAxis(sh, dh, plan.Row, plan.RowTaps, plan.RowTapWeight);
        return;
    }
    PlanGrowingAxis(sw, dw, plan.Multiple, plan.Column, plan.ColumnNext, plan.ColumnWeight);
    PlanGrowingAxis(sh, dh, plan.Multiple, plan.Row, plan.RowNext, plan.RowWeight);
    plan.ColumnLanes.resize(size_t(dw) * 8);
    for (size_t x = 0; x < size_t(dw); x++) {
        auto lane = plan.ColumnLanes.begin() + std::ptrdiff_t(8 * x);
        std::fill_n(lane, 4, uint16_t(256 - plan.ColumnWeight[x]));
        std::fill_n(lane + 4, 4, uint16_t(plan.ColumnWeight[x]));
    }
    plan.PairsEnd = int(std::lower_bound(plan.Column.begin(), plan.Column.end(), sw - 1) - plan.Column.begin());
    PlanRuns(plan);
    plan.Prepared.assign(size_t(sw), 0);
    plan.FirstPlainRow.assign(size_t(sh), -1);
    bool spare = false;
    for (int y = dh - 1; y >= 0; y--)
        if (plan.RowWeight[size_t(y)] == 0)
            plan.FirstPlainRow[size_t(plan.Row[size_t(y)])] = y;
    for (int r = 0; r < sh; r++)
        spare = spare || plan.FirstPlainRow[size_t(r)] < 0;
    plan.Spare.assign(spare ? 2 * size_t(dw) : 0, 0);
}

// ---- the portable loops ------------------------------------------------------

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

static void PrepareRowScalar(const uint32_t* upper, const uint32_t* lower, uint32_t w, bool swap, int n, uint32_t* out)
{
    for (int x = 0; x < n; x++) {
        uint32_t v = w ? Blend(upper[x], lower[x], w) : upper[x];
        out[x] = swap ? SwapRedBlue(v) : v;
    }
}

static void BlendColumnsScalar(const SharpScalePlan& plan, const uint32_t* src, int from, int to, uint32_t* out)
{
    const int* column = plan.Column.data();
    const int* next = plan.ColumnNext.data();
    const uint32_t* weight = plan.ColumnWeight.data();
    for (int x = from; x < to; x++)
        out[x] = Blend(src[column[x]], src[next[x]], weight[x]);
}

// Columns from .. to - 1 read source pixels src[0], src[1], ... each m times.
static void CopyColumnsScalar(const uint32_t* src, int m, int from, int to, uint32_t* out)
{
    for (int x = from; x < to; x += m, src++)
        for (int k = 0; k < m; k++)
            out[x + k] = *src;
}

// ---- the same with SSE2: four pixels at a time, one 16-bit lane per byte,
// the sums below 65536 exactly as above, so both give the same bytes --------

#if defined(__SSE2__)
static inline __m128i Mix(__m128i a, __m128i b, __m128i w)
{
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

static inline __m128i Mix4(__m128i a, __m128i b, __m128i wLow, __m128i wHigh)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i low = Mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLow);
    __m128i high = Mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHigh);
    return _mm_packus_epi16(low, high);
}

static inline __m128i Swap4(__m128i v)
{
    const __m128i low = _mm_set1_epi32(0xff);
    __m128i keep = _mm_and_si128(v, _mm_set1_epi32(int(0xff00ff00u)));
    __m128i red = _mm_slli_epi32(_mm_and_si128(v, low), 16), blue = _mm_and_si128(_mm_srli_epi32(v, 16), low);
    return _mm_or_si128(keep, _mm_or_si128(red, blue));
}

static void PrepareRowSse2(const uint32_t* upper, const uint32_t* lower, uint32_t w, bool swap, int n, uint32_t* out)
{
    const __m128i lanes = _mm_set1_epi16(short(w));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        if (w)
            v = Mix4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x)), lanes, lanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), swap ? Swap4(v) : v);
    }
    PrepareRowScalar(upper + x, lower + x, w, swap, n - x, out + x);
}

// A blend reads two neighbouring source pixels, so one 8-byte load brings
// both; widened to 16-bit lanes they meet their weights (256 - w four times,
// then w four times) in one multiply, and the two halves add up.
static inline __m128i BlendPair(const uint32_t* src, int column, const uint16_t* lanes, __m128i zero)
{
    __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + column)), zero);
    return _mm_mullo_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes)));
}

static inline __m128i AddHalves(__m128i m0, __m128i m1)
{
    __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

static void BlendColumnsSse2(const SharpScalePlan& plan, const uint32_t* src, int from, int to, uint32_t* out)
{
    const int* column = plan.Column.data();
    const uint16_t* lanes = plan.ColumnLanes.data();
    const __m128i zero = _mm_setzero_si128();
    const int end = std::min(to, plan.PairsEnd);
    int x = from;
    for (; x + 4 <= end; x += 4) {
        __m128i low = AddHalves(
            BlendPair(src, column[x], lanes + 8 * x, zero), BlendPair(src, column[x + 1], lanes + 8 * x + 8, zero));
        __m128i high = AddHalves(BlendPair(src, column[x + 2], lanes + 8 * x + 16, zero),
            BlendPair(src, column[x + 3], lanes + 8 * x + 24, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    BlendColumnsScalar(plan, src, x, to, out);
}

// Replication: four source pixels widened by unpacking or shuffling words,
// or for wider groups one pixel broadcast into overlapping stores.
static void CopyColumnsSse2(const uint32_t* src, int m, int from, int to, uint32_t* out)
{
    int x = from;
    if (m == 2) {
        for (; x + 8 <= to; x += 8, src += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi32(v, v));
        }
    } else if (m == 3) {
        for (; x + 12 <= to; x += 12, src += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    } else if (m >= 4) {
        for (; x + m <= to; x += m, src++) {
            __m128i v = _mm_set1_epi32(int(*src));
            for (int k = 0; k + 4 < m; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + k), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + m - 4), v);
        }
    }
    CopyColumnsScalar(src, m, x, to, out);
}
#endif

// ---- rows ---------------------------------------------------------------------

// out = upper, or its blend with lower by w, red and blue swapped if asked.
static void PrepareRow(const uint32_t* upper, const uint32_t* lower, uint32_t w, bool swap, int n,
    [[maybe_unused]] bool simd, uint32_t* out)
{
    if (!w && !swap) {
        std::memcpy(out, upper, size_t(n) * 4);
        return;
    }
#if defined(__SSE2__)
    if (simd) {
        PrepareRowSse2(upper, lower, w, swap, n, out);
        return;
    }
#endif
    PrepareRowScalar(upper, lower, w, swap, n, out);
}

// A source row (red and blue already swapped where asked) scaled across into
// out, run by run.
static void ScaleAcross(const SharpScalePlan& plan, const uint32_t* src, [[maybe_unused]] bool simd, uint32_t* out)
{
    const int* column = plan.Column.data();
    for (const SharpRun& run : plan.Runs) {
        switch (run.Kind) {
        case BlendRun:
#if defined(__SSE2__)
            if (simd) {
                BlendColumnsSse2(plan, src, run.From, run.To, out);
                break;
            }
#endif
            BlendColumnsScalar(plan, src, run.From, run.To, out);
            break;
        case GatherRun:
            for (int x = run.From; x < run.To; x++)
                out[x] = src[column[x]];
            break;
        case CopyRun:
            if (run.Repeat == 1) {
                std::memcpy(out + run.From, src + column[run.From], size_t(run.To - run.From) * 4);
                break;
            }
#if defined(__SSE2__)
            if (simd) {
                CopyColumnsSse2(src + column[run.From], run.Repeat, run.From, run.To, out);
                break;
            }
#endif
            CopyColumnsScalar(src + column[run.From], run.Repeat, run.From, run.To, out);
        }
    }
}

// Source row r scaled across into out, red and blue swapped first if asked.
static void RowAcross(SharpScalePlan& plan, const uint32_t* pixels, int r, bool swap, bool simd, uint32_t* out)
{
    const uint32_t* src = pixels + size_t(plan.SourceH - 1 - r) * size_t(plan.SourceW);
    const bool across = !(plan.Runs.size() == 1 && plan.Runs[0].Kind == CopyRun && plan.Runs[0].Repeat == 1);
    if (!across) {
        PrepareRow(src, src, 0, swap, plan.SourceW, simd, out);
        return;
    }
    if (swap) {
        PrepareRow(src, src, 0, true, plan.SourceW, simd, plan.Prepared.data());
        src = plan.Prepared.data();
    }
    ScaleAcross(plan, src, simd, out);
}

// Each source row is scaled across once, straight into the first destination
// row that shows it unblended; its other such rows copy that one, and a
// blended row mixes two scaled rows already in the destination. Only a
// source row that no destination row shows unblended (sizes just above the
// frame's) is scaled into a spare row instead.
static void RunGrowing(SharpScalePlan& plan, const uint32_t* pixels, uint8_t* dest, int pitch, bool swap)
{
    const bool simd = HaveSse2 && !plan.Scalar;
    const size_t bytes = size_t(plan.DestW) * 4;
    auto destRow = [&](int y) { return reinterpret_cast<uint32_t*>(dest + size_t(y) * size_t(pitch)); };
    // Source rows scaled so far, by parity: a blended row needs rows r and
    // r + 1, and rows only ever rise.
    const uint32_t* held[2] = { nullptr, nullptr };
    int heldRow[2] = { -1, -1 };
    auto scaled = [&](int r) {
        if (heldRow[r & 1] != r) {
            int y = plan.FirstPlainRow[size_t(r)];
            uint32_t* out = y >= 0 ? destRow(y) : plan.Spare.data() + size_t(r & 1) * size_t(plan.DestW);
            RowAcross(plan, pixels, r, swap, simd, out);
            held[r & 1] = out;
            heldRow[r & 1] = r;
        }
        return held[r & 1];
    };
    for (int y = 0; y < plan.DestH; y++) {
        uint32_t* out = destRow(y);
        const int r = plan.Row[size_t(y)];
        const uint32_t w = plan.RowWeight[size_t(y)];
        if (w) {
            PrepareRow(scaled(r), scaled(plan.RowNext[size_t(y)]), w, false, plan.DestW, simd, out);
            continue;
        }
        const uint32_t* row = scaled(r);
        if (row != out)
            std::memcpy(out, row, bytes);
    }
}

// Each destination pixel sums its taps in both axes at once: small windows
// only, where a frame is at most the frame's own size.
static void RunShrinking(const SharpScalePlan& plan, const uint32_t* pixels, uint8_t* dest, int pitch, bool swap)
{
    for (int y = 0; y < plan.DestH; y++) {
        auto* out = reinterpret_cast<uint32_t*>(dest + size_t(y) * size_t(pitch));
        const uint32_t* wy = plan.RowTapWeight.data() + size_t(y) * size_t(plan.RowTaps);
        for (int x = 0; x < plan.DestW; x++) {
            const uint32_t* wx = plan.ColumnTapWeight.data() + size_t(x) * size_t(plan.ColumnTaps);
            uint32_t sum[4] = {};
            for (int j = 0; j < plan.RowTaps; j++) {
                if (!wy[j])
                    continue;
                const uint32_t* src = pixels + size_t(plan.SourceH - 1 - plan.Row[size_t(y)] - j) * size_t(plan.SourceW)
                    + size_t(plan.Column[size_t(x)]);
                for (int i = 0; i < plan.ColumnTaps; i++) {
                    uint32_t w = wx[i] * wy[j];
                    for (int c = 0; c < 4; c++)
                        sum[c] += (src[i] >> (8 * c) & 0xffu) * w;
                }
            }
            uint32_t v = 0;
            for (int c = 0; c < 4; c++)
                v |= ((sum[c] + 32768) >> 16) << (8 * c);
            out[x] = swap ? SwapRedBlue(v) : v;
        }
    }
}

void RunSharpScale(SharpScalePlan& plan, const uint32_t* pixels, uint8_t* dest, int pitch, bool swapRedBlue)
{
    if (plan.Shrinks)
        RunShrinking(plan, pixels, dest, pitch, swapRedBlue);
    else
        RunGrowing(plan, pixels, dest, pitch, swapRedBlue);
}
