// The black pause and the television static: the noise generator, the
// strobe's intervals and the fade of the static over the slabs.
#include <gtest/gtest.h>

#include "scenes/opening/opening.h"
#include "shell/timeline.h"
#include "tests/opening/helpers.h"

namespace {

constexpr int64_t Origin = 80000; // Millis() of the scene's first frame

// A quick look at a spread of pixels; the frames it finds white are checked whole.
bool LooksWhite()
{
    for (int y = 3; y < 480; y += 59)
        for (int x = 5; x < 640; x += 71)
            if ((FramePixel(x, y) & 0xffffff) != 0xffffff)
                return false;
    return true;
}

// Runs the static from Origin in steps of `step` ms up to `until` ms after
// it; returns the scene times of the frames that came out white.
std::vector<int64_t> RunStatic(int64_t step, int64_t until, std::vector<int>* alphas = nullptr)
{
    std::vector<int64_t> flashes;
    for (int64_t t = 0; t <= until; t += step) {
        HeadlessSetClock(Origin + t);
        StaticNoiseScene();
        if (LooksWhite()) {
            EXPECT_TRUE(FrameIsWhite()) << t;
            flashes.push_back(t);
        }
        if (alphas)
            alphas->push_back(StaticAlpha);
    }
    return flashes;
}

} // namespace

TEST(StaticNoise, GeneratorStepsFromItsStartState)
{
    struct Step
    {
        uint32_t Before, Grey, After;
    };
    // 74565: ((74565 >> 4) ^ (74565 >> 1)) & 255 = 150, feedback bit 1 -> bit 30.
    const Step steps[] = {
        { 74565, 150, 1073779106 },
        { 1073779106, 203, 536889553 },
        { 536889553, 229, 1342186600 },
    };
    for (const Step& s : steps) {
        uint32_t state = s.Before;
        EXPECT_EQ(NextNoiseGrey(state), s.Grey) << s.Before;
        EXPECT_EQ(state, s.After) << s.Before;
    }
}

TEST(StaticNoise, CanvasTakesTheGreysInBufferOrderAndCarriesTheStateOn)
{
    BootForTest();
    uint32_t state = 74565;
    for (int frame = 0; frame < 2; ++frame) {
        HeadlessSetClock(Origin + 16 * frame);
        StaticNoiseScene();
        const std::vector<uint32_t> canvas = SpritePixels(Canvas);
        // Buffer order: the bottom canvas row first, left to right.
        for (int y = 239; y >= 0; --y)
            for (int x = 0; x < 320; ++x) {
                const uint32_t g = NextNoiseGrey(state);
                ASSERT_EQ(canvas[size_t(y) * 320 + x], MakeColor(g, g, g)) << "frame " << frame << " " << x << "," << y;
            }
        EXPECT_EQ(NoiseState, state);
    }
}

TEST(StaticNoise, FirstFrameShowsGrey150AtTheCanvasBottomLeft)
{
    BootForTest();
    HeadlessSetClock(Origin);
    StaticNoiseScene();
    EXPECT_EQ(CanvasPixel(0, 239), MakeColor(150, 150, 150));
    EXPECT_EQ(CanvasPixel(1, 239), MakeColor(203, 203, 203));
    EXPECT_EQ(FramePixel(0, 479) & 0xffffff, MakeColor(150, 150, 150));
}

TEST(StaticNoise, StrobeIntervalsShortenThenHoldAt50)
{
    BootForTest();
    const std::vector<int64_t> flashes = RunStatic(10, 13100);
    // Each interval must be exceeded, so at 10 ms a frame a gap is 10 more.
    std::vector<int64_t> want = { 4910 };
    for (int gap : { 810, 810, 810, 810, 410, 410, 410, 410 })
        want.push_back(want.back() + gap);
    for (int i = 0; i < 12; ++i)
        want.push_back(want.back() + 210);
    while (want.back() + 60 <= 13100) // four at 50 ms, then 50 ms for good
        want.push_back(want.back() + 60);
    EXPECT_EQ(flashes, want);
    EXPECT_EQ(StrobeCount, 24);
    EXPECT_EQ(StrobeInterval, 50);
}

TEST(StaticNoise, StaticFadesByTenEvery150MsAfterElevenSecondsDownToZero)
{
    BootForTest();
    std::vector<int> alphas;
    RunStatic(10, 16000, &alphas);
    std::vector<int> seen;     // the distinct values, in order
    std::vector<int64_t> when; // the scene time each first appeared
    for (size_t i = 0; i < alphas.size(); ++i)
        if (seen.empty() || alphas[i] != seen.back()) {
            seen.push_back(alphas[i]);
            when.push_back(int64_t(i) * 10);
        }
    std::vector<int> want;
    for (int a = 255; a > 0; a -= 10)
        want.push_back(a);
    want.push_back(0);
    EXPECT_EQ(seen, want);
    ASSERT_GE(when.size(), 3u);
    EXPECT_EQ(when[1], 11010); // the first step comes at once after 11000 ms
    EXPECT_EQ(when[2], 11170); // then more than 150 ms later
    EXPECT_EQ(alphas.back(), 0);
}

TEST(StaticNoise, BlackStaticShowsBlackBeforeTheFadeAndTheSlabsDuringIt)
{
    BootForTest();
    const std::vector<uint32_t> slabs = SpritePixels(SlabsPicture);
    int checked = 0;
    for (int64_t t = 0; t <= 11100; t += 10) {
        HeadlessSetClock(Origin + t);
        StaticNoiseScene();
        if (t != 100 && t != 11010) // one frame of each phase, neither a flash
            continue;
        ASSERT_FALSE(LooksWhite()) << t;
        const std::vector<uint32_t> canvas = SpritePixels(Canvas);
        int blacks = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (canvas[size_t(y) * 320 + x] == 0) {
                    const uint32_t want = t < 11000 ? 0u : slabs[size_t(y) * 320 + x];
                    ASSERT_EQ(FramePixel(2 * x, 2 * y) & 0xffffff, want) << t << " " << x << "," << y;
                    ++blacks;
                }
        EXPECT_GT(blacks, 0) << t;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

TEST(StaticNoise, BlackPauseBlanksAWhiteCanvas)
{
    BootForTest();
    WhiteFlashScene();
    BlackPauseScene();
    EXPECT_EQ(CanvasPixel(160, 120), 0u);
    for (uint32_t p : CurrentFrame())
        ASSERT_EQ(p & 0xffffff, 0u);
}
