// The CPU's sharp scaler against the picture it stands for: the frame scaled
// by the largest whole multiple with nearest sampling, then sampled bilinearly
// at each destination pixel's centre with edges clamped, as a GPU does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/device/sharp_scale.h"

namespace {

struct Sizes
{
    int SourceW, SourceH, DestW, DestH;
};

// Random colours, stored bottom row first as the frame is.
std::vector<uint32_t> RandomFrame(int w, int h)
{
    std::mt19937 random(7);
    std::vector<uint32_t> frame(size_t(w) * size_t(h));
    for (uint32_t& p : frame)
        p = random();
    return frame;
}

// Channel c of the reference picture at destination (x, y), unrounded.
double Reference(const std::vector<uint32_t>& frame, const Sizes& s, int x, int y, int c)
{
    int k = std::max({ 1, (s.DestW + s.SourceW - 1) / s.SourceW, (s.DestH + s.SourceH - 1) / s.SourceH });
    int kw = k * s.SourceW, kh = k * s.SourceH;
    auto texel = [&](int tx, int ty) {
        tx = std::clamp(tx, 0, kw - 1);
        ty = std::clamp(ty, 0, kh - 1);
        uint32_t p = frame[size_t(s.SourceH - 1 - ty / k) * size_t(s.SourceW) + size_t(tx / k)];
        return double((p >> (8 * c)) & 255);
    };
    double u = (x + 0.5) * kw / s.DestW - 0.5, v = (y + 0.5) * kh / s.DestH - 0.5;
    int u0 = int(std::floor(u)), v0 = int(std::floor(v));
    double fu = u - u0, fv = v - v0;
    return (texel(u0, v0) * (1 - fu) + texel(u0 + 1, v0) * fu) * (1 - fv)
        + (texel(u0, v0 + 1) * (1 - fu) + texel(u0 + 1, v0 + 1) * fu) * fv;
}

class SharpScale : public testing::TestWithParam<Sizes>
{
};

TEST_P(SharpScale, MatchesNearestThenBilinearWithinALevel)
{
    const Sizes s = GetParam();
    std::vector<uint32_t> frame = RandomFrame(s.SourceW, s.SourceH);
    const int pitch = s.DestW * 4 + 12; // rows need not be packed
    std::vector<uint8_t> dest(size_t(pitch) * size_t(s.DestH));
    SharpScalePlan plan;
    PlanSharpScale(plan, s.SourceW, s.SourceH, s.DestW, s.DestH);
    RunSharpScale(plan, frame.data(), dest.data(), pitch, false);
    bool whole = s.DestW % s.SourceW == 0 && s.DestH % s.SourceH == 0 && s.DestW / s.SourceW == s.DestH / s.SourceH;
    for (int y = 0; y < s.DestH; y++) {
        for (int x = 0; x < s.DestW; x++) {
            uint32_t got;
            std::memcpy(&got, &dest[size_t(y) * size_t(pitch) + size_t(x) * 4], 4);
            for (int c = 0; c < 4; c++) {
                double want = Reference(frame, s, x, y, c);
                int channel = int((got >> (8 * c)) & 255);
                // A whole multiple is an exact copy; a blend rounds its 1/256
                // weights and each of its two passes, so it may be a level off.
                ASSERT_LE(std::abs(channel - int(std::lround(want))), whole ? 0 : 1)
                    << x << "," << y << " channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SharpScale,
    testing::Values(Sizes { 640, 480, 1280, 960 }, Sizes { 640, 480, 1440, 1080 }, Sizes { 640, 480, 640, 480 },
        Sizes { 4, 3, 9, 7 }, Sizes { 5, 4, 23, 17 }, Sizes { 4, 3, 3, 2 }));

// The plan's own meaning, one pixel at a time with no shortcut: each
// destination pixel blends two source columns in each of two source rows,
// then the two rows. The scaler's gathers, direct rows and copied rows must
// give exactly these bytes.
uint32_t PlainBlend(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) {
        uint32_t x = (a >> c) & 255, y = (b >> c) & 255;
        out |= ((x * (256 - w) + y * w + 128) >> 8) << c;
    }
    return out;
}

uint32_t PlainPixel(const SharpScalePlan& p, const std::vector<uint32_t>& frame, int x, int y)
{
    auto across = [&](int row) {
        const uint32_t* src = frame.data() + size_t(p.SourceH - 1 - row) * size_t(p.SourceW);
        return PlainBlend(src[p.Column[size_t(x)]], src[p.ColumnNext[size_t(x)]], p.ColumnWeight[size_t(x)]);
    };
    int r = p.Row[size_t(y)];
    uint32_t w = p.RowWeight[size_t(y)];
    return w == 0 ? across(r) : PlainBlend(across(r), across(r + 1), w);
}

class SharpScaleExact : public testing::TestWithParam<Sizes>
{
};

TEST_P(SharpScaleExact, EqualsThePlanPixelByPixel)
{
    const Sizes s = GetParam();
    std::vector<uint32_t> frame = RandomFrame(s.SourceW, s.SourceH);
    const int pitch = s.DestW * 4 + 8;
    for (bool swap : { false, true }) {
        std::vector<uint8_t> dest(size_t(pitch) * size_t(s.DestH), 0xee);
        SharpScalePlan plan;
        PlanSharpScale(plan, s.SourceW, s.SourceH, s.DestW, s.DestH);
        RunSharpScale(plan, frame.data(), dest.data(), pitch, swap);
        for (int y = 0; y < s.DestH; y++) {
            for (int x = 0; x < s.DestW; x++) {
                uint32_t got, want = PlainPixel(plan, frame, x, y);
                if (swap)
                    want = (want & 0xff00ff00u) | (want >> 16 & 0xffu) | (want & 0xffu) << 16;
                std::memcpy(&got, &dest[size_t(y) * size_t(pitch) + size_t(x) * 4], 4);
                ASSERT_EQ(got, want) << s.DestW << "x" << s.DestH << " at " << x << "," << y << " swap " << swap;
            }
            // The bytes past each row's end belong to the caller.
            for (int k = s.DestW * 4; k < pitch; k++)
                ASSERT_EQ(dest[size_t(y) * size_t(pitch) + size_t(k)], 0xee);
        }
    }
}

// The shown areas of common screens (1366 x 768 shows 1024 x 768), exact
// multiples, odd sizes that blend nearly every column, and tiny ones where
// runs of blends and copies are a pixel long.
INSTANTIATE_TEST_SUITE_P(Screens, SharpScaleExact,
    testing::Values(Sizes { 640, 480, 640, 480 }, Sizes { 640, 480, 800, 600 }, Sizes { 640, 480, 1024, 768 },
        Sizes { 640, 480, 1280, 960 }, Sizes { 640, 480, 1440, 1080 }, Sizes { 640, 480, 1920, 1440 },
        Sizes { 640, 480, 1080, 810 }, Sizes { 640, 480, 643, 481 }, Sizes { 640, 480, 1919, 1439 },
        Sizes { 4, 3, 9, 7 }, Sizes { 5, 4, 23, 17 }, Sizes { 4, 3, 3, 2 }, Sizes { 3, 2, 7, 5 }, Sizes { 1, 1, 5, 3 }));

TEST(SharpScale, SwapPutsBlueInTheLowestByte)
{
    std::vector<uint32_t> frame = { 0x80112233u, 0x00445566u };
    uint32_t out[8] = {};
    SharpScalePlan plan;
    PlanSharpScale(plan, 2, 1, 4, 2); // an exact 2x copy
    RunSharpScale(plan, frame.data(), reinterpret_cast<uint8_t*>(out), 16, true);
    for (int row = 0; row < 2; row++) {
        EXPECT_EQ(out[4 * row + 0], 0x80332211u);
        EXPECT_EQ(out[4 * row + 1], 0x80332211u);
        EXPECT_EQ(out[4 * row + 2], 0x00665544u);
        EXPECT_EQ(out[4 * row + 3], 0x00665544u);
    }
}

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
        Fit { 1280, 1024, { 0, 32, 1280, 960 } },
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

// Even pixels on the screens viewers have (the shown areas of 800 x 600,
// 1366 x 768, 1920 x 1080, 2560 x 1440 and a portrait 1080 x 1920): along
// each axis every source pixel is the larger share of a number of
// destination pixels that differs from the others' by at most one, and a
// destination pixel blends only where two source pixels meet, at most once
// per edge.
TEST(SharpScale, PixelsKeepOneSizeAndOnlyTheirEdgesBlend)
{
    struct Axis
    {
        const std::vector<int>& First;
        const std::vector<int>* Next;
        const std::vector<uint32_t>& Weight;
        int Source;
    };
    for (Sizes s : { Sizes { 640, 480, 800, 600 }, Sizes { 640, 480, 1024, 768 }, Sizes { 640, 480, 1440, 1080 },
             Sizes { 640, 480, 1920, 1440 }, Sizes { 640, 480, 1080, 810 } }) {
        SharpScalePlan plan;
        PlanSharpScale(plan, s.SourceW, s.SourceH, s.DestW, s.DestH);
        std::vector<int> rowNext(plan.Row.size());
        for (size_t y = 0; y < plan.Row.size(); y++)
            rowNext[y] = std::min(plan.Row[y] + 1, s.SourceH - 1);
        for (const Axis& a : { Axis { plan.Column, &plan.ColumnNext, plan.ColumnWeight, s.SourceW },
                 Axis { plan.Row, &rowNext, plan.RowWeight, s.SourceH } }) {
            std::vector<int> width(size_t(a.Source), 0);
            int blended = 0;
            for (size_t d = 0; d < a.First.size(); d++) {
                bool nextWins = a.Weight[d] >= 128;
                width[size_t(nextWins ? (*a.Next)[d] : a.First[d])]++;
                blended += a.Weight[d] != 0;
            }
            auto [least, most] = std::minmax_element(width.begin(), width.end());
            EXPECT_LE(*most - *least, 1) << s.DestW << "x" << s.DestH << " along " << a.Source;
            EXPECT_LE(blended, a.Source - 1) << s.DestW << "x" << s.DestH << " along " << a.Source;
        }
    }
}
