// The CPU's sharp scaler against the picture it stands for: the frame scaled
// by the largest whole multiple with nearest sampling, then sampled bilinearly
// at each destination pixel's centre with edges clamped, as a GPU does.
#include <gtest/gtest.h>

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
    int k = std::max(1, std::min(s.DestW / s.SourceW, s.DestH / s.SourceH));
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

TEST(SharpScale, MultipleIsTheLargestWholeOneThatFits)
{
    EXPECT_EQ(SharpMultiple(640, 480, 1440, 1080), 2);
    EXPECT_EQ(SharpMultiple(640, 480, 1280, 960), 2);
    EXPECT_EQ(SharpMultiple(640, 480, 1279, 960), 1);
    EXPECT_EQ(SharpMultiple(640, 480, 645, 484), 1);
    EXPECT_EQ(SharpMultiple(640, 480, 320, 240), 1); // never below 1
    EXPECT_EQ(SharpMultiple(640, 480, 7680, 4320), 9);
}

} // namespace
