// The sharp scaler on the screens viewers have: against the fit rule worked
// out per pixel in plain arithmetic, SIMD against the portable loops, and
// the evenness of its pixels measured on the picture it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/device/sharp_scale.h"

namespace {

constexpr int FrameW = 640, FrameH = 480;

// A window; the frame is shown in its largest 4:3 area.
struct Screen
{
    int W, H;
};

std::ostream& operator<<(std::ostream& out, const Screen& s) { return out << s.W << "x" << s.H; }

// Random colours, stored bottom row first as the frame is.
std::vector<uint32_t> RandomFrame(int w, int h)
{
    std::mt19937 random(7);
    std::vector<uint32_t> frame(size_t(w) * size_t(h));
    for (uint32_t& p : frame)
        p = random();
    return frame;
}

// The scaled picture, rows packed; `pitch` leaves a margin after each row
// that must come back untouched.
struct Scaled
{
    int W, H, Pitch;
    std::vector<uint8_t> Bytes;
    uint32_t At(int x, int y) const
    {
        uint32_t v;
        std::memcpy(&v, &Bytes[size_t(y) * size_t(Pitch) + size_t(x) * 4], 4);
        return v;
    }
};

constexpr uint8_t Margin = 0xee;

Scaled Scale(const std::vector<uint32_t>& frame, int sw, int sh, int dw, int dh, bool swap, bool scalar)
{
    Scaled out { dw, dh, dw * 4 + 12, {} };
    out.Bytes.assign(size_t(out.Pitch) * size_t(dh), Margin);
    SharpScalePlan plan;
    PlanSharpScale(plan, sw, sh, dw, dh);
    plan.Scalar = scalar;
    RunSharpScale(plan, frame.data(), out.Bytes.data(), out.Pitch, swap);
    return out;
}

// One axis of the rule, from its words alone: destination pixel d's source
// pixels and their weights (in 1/256, summing to 256).
std::vector<std::pair<int, int>> AxisTaps(int d, int source, int dest, int k)
{
    if (dest >= source) {
        // Texel u = ((2d + 1) k S - D) / (2 D) of the k-multiple image.
        int64_t num = int64_t(2 * d + 1) * source * k - dest, den = 2 * int64_t(dest);
        if (num < 0)
            num = 0;
        int64_t t = num / den, w = ((num % den) * 256 + dest) / den;
        int a = int(t / k), b = int(std::min<int64_t>(t + 1, int64_t(source) * k - 1) / k);
        if (a == b || w == 0)
            return { { a, 256 } };
        if (w == 256)
            return { { b, 256 } };
        return { { a, int(256 - w) }, { b, int(w) } };
    }
    // Area coverage: the share of d's span before a point, rounded to 1/256.
    double lo = double(d) * source / dest, hi = double(d + 1) * source / dest;
    auto before = [&](double p) { return int(std::floor(std::clamp(p - lo, 0.0, hi - lo) / (hi - lo) * 256 + 0.5)); };
    std::vector<std::pair<int, int>> taps;
    for (int i = int(lo); i < source && i < hi; i++)
        if (int w = before(i + 1) - before(i))
            taps.push_back({ i, w });
    return taps;
}

int Channel(uint32_t p, int c) { return int((p >> (8 * c)) & 255); }

uint32_t SwapRedBlue(uint32_t v) { return (v & 0xff00ff00u) | (v >> 16 & 0xffu) | (v & 0xffu) << 16; }

class SharpScaleScreens : public testing::TestWithParam<Screen>
{
};

// Every pixel within a level of the rule worked in real numbers (it rounds
// at most twice), and a pixel that reads one source pixel is that pixel
// exactly: an exact multiple is nearest replication, and a blended size
// blends only where two source pixels meet. SIMD and the portable loops
// write the same bytes, with or without red and blue swapped, and nothing
// past a row's end.
TEST_P(SharpScaleScreens, FollowsTheRuleByteForByte)
{
    const ShownRect shown = FitFourThree(GetParam().W, GetParam().H);
    const int dw = shown.W, dh = shown.H, k = SharpMultiple(FrameW, FrameH, dw, dh);
    std::vector<uint32_t> frame = RandomFrame(FrameW, FrameH);
    for (bool swap : { false, true }) {
        Scaled fast = Scale(frame, FrameW, FrameH, dw, dh, swap, false);
        Scaled plain = Scale(frame, FrameW, FrameH, dw, dh, swap, true);
        ASSERT_TRUE(fast.Bytes == plain.Bytes) << "SIMD and scalar differ, swap " << swap;
        std::vector<std::vector<std::pair<int, int>>> across(size_t(dw) + 0);
        for (int x = 0; x < dw; x++)
            across[size_t(x)] = AxisTaps(x, FrameW, dw, k);
        for (int y = 0; y < dh; y++) {
            auto down = AxisTaps(y, FrameH, dh, k);
            for (int x = 0; x < dw; x++) {
                uint32_t got = fast.At(x, y);
                got = swap ? SwapRedBlue(got) : got;
                const auto& taps = across[size_t(x)];
                if (down.size() == 1 && taps.size() == 1) {
                    uint32_t want = frame[size_t(FrameH - 1 - down[0].first) * FrameW + size_t(taps[0].first)];
                    ASSERT_EQ(got, want) << dw << "x" << dh << " at " << x << "," << y;
                    continue;
                }
                for (int c = 0; c < 4; c++) {
                    double want = 0;
                    for (auto [row, wy] : down)
                        for (auto [column, wx] : taps)
                            want += wy * wx / 65536.0
                                * Channel(frame[size_t(FrameH - 1 - row) * FrameW + size_t(column)], c);
                    ASSERT_LE(std::abs(Channel(got, c) - want), 1.0)
                        << dw << "x" << dh << " at " << x << "," << y << " channel " << c;
                }
            }
            for (int b = dw * 4; b < fast.Pitch; b++)
                ASSERT_EQ(fast.Bytes[size_t(y) * size_t(fast.Pitch) + size_t(b)], Margin);
        }
    }
}

// Common screens and their odd cousins; 1366 x 768 shows 1024 x 768, 320 x
// 240 and 500 x 400 shrink, 1920 x 1440 and 1280 x 960 are exact multiples.
INSTANTIATE_TEST_SUITE_P(Windows, SharpScaleScreens,
    testing::Values(Screen { 640, 480 }, Screen { 800, 600 }, Screen { 1280, 960 }, Screen { 1366, 768 },
        Screen { 1920, 1080 }, Screen { 1080, 1920 }, Screen { 320, 240 }, Screen { 1440, 1080 }, Screen { 2560, 1440 },
        Screen { 1920, 1440 }, Screen { 643, 482 }, Screen { 500, 400 }, Screen { 97, 60 }));

// Tiny frames make every run a pixel or two long and every tail of the SIMD
// loops run: the two paths still agree byte for byte.
TEST(SharpScale, SimdEqualsScalarAtOddSizes)
{
    struct Sizes
    {
        int SourceW, SourceH, DestW, DestH;
    };
    for (Sizes s : { Sizes { 4, 3, 9, 7 }, Sizes { 5, 4, 23, 17 }, Sizes { 4, 3, 3, 2 }, Sizes { 3, 2, 7, 5 },
             Sizes { 1, 1, 5, 3 }, Sizes { 7, 5, 28, 20 }, Sizes { 9, 7, 45, 35 }, Sizes { 33, 17, 101, 52 } }) {
        std::vector<uint32_t> frame = RandomFrame(s.SourceW, s.SourceH);
        for (bool swap : { false, true })
            EXPECT_TRUE(Scale(frame, s.SourceW, s.SourceH, s.DestW, s.DestH, swap, false).Bytes
                == Scale(frame, s.SourceW, s.SourceH, s.DestW, s.DestH, swap, true).Bytes)
                << s.DestW << "x" << s.DestH << " swap " << swap;
    }
}

// Even pixels, measured on the picture: source pixels in stripes of black
// and white along one axis, scaled, then read back along that axis. A
// destination pixel is pure (0 or 255) or a blend of the two stripes next to
// it; each source pixel's width is its pure pixels plus its shares of the
// blends. Walking the line, a blend must always step to the next source
// pixel (only edges blend, at most one per edge), every source pixel must be
// reached, and the widths must differ by at most one.
class EvenPixels : public testing::TestWithParam<Screen>
{
};

TEST_P(EvenPixels, OneSizeWithinAPixelAlongBothAxes)
{
    const ShownRect shown = FitFourThree(GetParam().W, GetParam().H);
    for (bool columns : { true, false }) {
        std::vector<uint32_t> frame(size_t(FrameW) * FrameH);
        for (int y = 0; y < FrameH; y++)
            for (int x = 0; x < FrameW; x++)
                frame[size_t(FrameH - 1 - y) * FrameW + size_t(x)] = ((columns ? x : y) & 1) ? 0xffffffu : 0u;
        Scaled out = Scale(frame, FrameW, FrameH, shown.W, shown.H, false, false);
        const int source = columns ? FrameW : FrameH, dest = columns ? shown.W : shown.H;
        std::vector<double> width(size_t(source), 0);
        std::vector<int> majority(size_t(source), 0);
        int s = 0; // the source pixel the walk is in
        for (int d = 0; d < dest; d++) {
            int v = Channel(columns ? out.At(d, out.H / 2) : out.At(out.W / 2, d), 0);
            int here = (s & 1) ? 255 : 0;
            if (v != here && (v == 0 || v == 255)) { // the next source pixel, unblended
                ASSERT_LT(++s, source) << "walked past the last pixel at " << d;
                here = 255 - here;
            }
            if (v == here) {
                width[size_t(s)] += 1;
                majority[size_t(s)]++;
                continue;
            }
            ASSERT_LT(s + 1, source) << "a blend past the last pixel at " << d;
            double mine = 1 - std::abs(v - here) / 255.0;
            width[size_t(s)] += mine;
            width[size_t(s + 1)] += 1 - mine;
            majority[size_t(mine >= 0.5 ? s : s + 1)]++;
            s++;
        }
        EXPECT_EQ(s, source - 1) << "source pixels never shown along " << (columns ? "x" : "y");
        auto [thin, wide] = std::minmax_element(width.begin(), width.end());
        EXPECT_LE(*wide - *thin, 1.0 + 1e-9) << shown.W << "x" << shown.H << " along " << (columns ? "x" : "y");
        auto [few, many] = std::minmax_element(majority.begin(), majority.end());
        EXPECT_LE(*many - *few, 1) << shown.W << "x" << shown.H << " along " << (columns ? "x" : "y");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, EvenPixels,
    testing::Values(Screen { 800, 600 }, Screen { 1366, 768 }, Screen { 1920, 1080 }, Screen { 2560, 1440 },
        Screen { 1080, 1920 }, Screen { 1280, 1024 }, Screen { 643, 482 }, Screen { 3840, 2160 }));

// The 4:3 area every screen shows the frame in: rounded down, centred, the
// odd remainder of a bar on the right or below. Worked by hand.
struct Fit
{
    int ScreenW, ScreenH;
    ShownRect Want;
};

class FourThree : public testing::TestWithParam<Fit>
{
};

TEST_P(FourThree, LargestCentredAreaRoundedDown)
{
    const Fit f = GetParam();
    ShownRect got = FitFourThree(f.ScreenW, f.ScreenH);
    EXPECT_EQ(got.X, f.Want.X);
    EXPECT_EQ(got.Y, f.Want.Y);
    EXPECT_EQ(got.W, f.Want.W);
    EXPECT_EQ(got.H, f.Want.H);
}

INSTANTIATE_TEST_SUITE_P(Screens, FourThree,
    testing::Values(Fit { 640, 480, { 0, 0, 640, 480 } }, Fit { 1920, 1080, { 240, 0, 1440, 1080 } },
        Fit { 1280, 1024, { 0, 32, 1280, 960 } }, Fit { 1080, 1920, { 0, 555, 1080, 810 } },
        // odd sides: 1004 x 3/4 = 753, 484 x 4/3 = 645.3
        Fit { 1004, 800, { 0, 23, 1004, 753 } }, Fit { 1000, 484, { 177, 0, 645, 484 } }));

TEST(SharpScale, MultipleIsTheSmallestWholeOneThatCovers)
{
    EXPECT_EQ(SharpMultiple(640, 480, 1440, 1080), 3);
    EXPECT_EQ(SharpMultiple(640, 480, 1280, 960), 2);
    EXPECT_EQ(SharpMultiple(640, 480, 1279, 959), 2);
    EXPECT_EQ(SharpMultiple(640, 480, 645, 484), 2);
    EXPECT_EQ(SharpMultiple(640, 480, 640, 480), 1);
    EXPECT_EQ(SharpMultiple(640, 480, 320, 240), 1); // never below 1
    EXPECT_EQ(SharpMultiple(640, 480, 5760, 4320), 9);
}

} // namespace
