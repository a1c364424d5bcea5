// The fade from white and the flight over the noise terrain.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/middle/middle.h"
#include "shell/timeline.h"
#include "tests/middle/middle_support.h"

// ---- fade ---------------------------------------------------------------------------

// The white Canvas shown at level L over black comes out as grey L.
TEST(WhiteFade, StepsOfTwentyThenZero)
{
    BootForTest();
    WhiteFlashScene();
    SetShowTime(54000);
    int64_t now = 54000;
    WhiteFadeScene();
    EXPECT_EQ(ColorRed(FramePixel(100, 100)), 255) << "first frame";
    now += 25; // not more than 25 ms: no step
    SetShowTime(now);
    WhiteFadeScene();
    EXPECT_EQ(ColorRed(FramePixel(100, 100)), 255);
    now += 1;
    int expected = 235;
    for (int step = 0; step < 14; ++step) {
        SetShowTime(now);
        WhiteFadeScene();
        EXPECT_EQ(FramePixel(639, 479), MakeColor(expected, expected, expected)) << "step " << step;
        expected = expected >= 20 ? expected - 20 : 0;
        now += 26;
    }
    EXPECT_EQ(expected, 0);
}

TEST(WhiteFade, FifteenGoesStraightToZero)
{
    BootForTest();
    WhiteFlashScene();
    std::vector<int> seen;
    for (int64_t now = 1000; now < 1000 + 40 * 30; now += 30) {
        SetShowTime(now);
        WhiteFadeScene();
        int level = ColorRed(FramePixel(320, 240));
        if (seen.empty() || seen.back() != level)
            seen.push_back(level);
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 2], 15);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(seen.size(), 14u); // 255, twelve steps of 20, and 0
}

// ---- terrain tables ------------------------------------------------------------------

TEST(Terrain, SourceRows)
{
    BootForTest();
    EXPECT_EQ(TerrainSourceRow(0), 243);
    for (int i : { 2, 3, 4 })
        EXPECT_EQ(TerrainSourceRow(i), 248) << "slice " << i;
    int peak = 0;
    for (int i = 0; i < TerrainSlices; ++i)
        peak = std::max(peak, TerrainSourceRow(i));
    EXPECT_EQ(peak, 248);
    EXPECT_LT(TerrainSourceRow(1), 248);
    EXPECT_LT(TerrainSourceRow(5), 248);
    EXPECT_EQ(TerrainSourceRow(149), 91);
}

TEST(Terrain, SourceColumns)
{
    BootForTest();
    EXPECT_EQ(TerrainSourceColumn(0, 0), 0);
    EXPECT_EQ(TerrainSourceColumn(0, 319), 150);
    EXPECT_EQ(TerrainSourceColumn(149, 0), 0);
    EXPECT_EQ(TerrainSourceColumn(149, 319), 137);
}

TEST(Terrain, LineTops)
{
    BootForTest();
    struct Case
    {
        int Slice, Red, Top;
    };
    const Case cases[] = {
        { 0, 0, 119 },                     // a black sample rests on the slice's row: rows 119 to 218
        { 149, 0, 268 },                   // below the Canvas: nothing drawn
        { 149, 255, 173 }, { 0, 255, 81 }, // 0.3 x 255 x 0.5 = 38.25 above row 119
        // Heights ending in exactly .5 round the line top to even; with 0.3
        // and 0.005 taken as floats they would miss the half by a hair.
        { 0, 50, 112 },    // 119 - 7.5
        { 0, 210, 88 },    // 119 - 31.5
        { 40, 150, 128 },  // 159 - 31.5
        { 56, 250, 116 },  // 175 - 58.5
        { 116, 125, 194 }, // 235 - 40.5
        { 120, 250, 156 }, // 239 - 82.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerrainLineTop(c.Slice, c.Red), c.Top) << "slice " << c.Slice << " red " << c.Red;
}

// ---- terrain drawing -------------------------------------------------------------------

// (i + 119) - 0.3 r (0.005 i + 0.5) = ((i + 119) 2000 - 3 r (i + 100)) / 2000,
// rounded half to even in whole numbers.
static int ExactLineTop(int i, int r)
{
    int n = (i + 119) * 2000 - 3 * r * (i + 100);
    int whole = n / 2000, rest = n % 2000; // n > 0 for every slice and red
    if (rest > 1000 || (rest == 1000 && whole % 2 != 0))
        ++whole;
    return whole;
}

TEST(Terrain, EveryLineTopRoundsTheExactHeight)
{
    BootForTest();
    for (int i = 0; i < TerrainSlices; ++i)
        for (int r = 0; r < 256; ++r)
            ASSERT_EQ(TerrainLineTop(i, r), ExactLineTop(i, r)) << "slice " << i << " red " << r;
}

// Every line drawn whole, farthest slice first, the plain way. The floats
// the rows and columns come from are floats; the line top is exact.
static std::vector<uint32_t> PaintTerrain(int scroll)
{
    std::vector<uint32_t> canvas(320 * 240, 0);
    float a = 2.5f, b = 1.01f;
    for (int i = 0; i < 150; ++i) {
        float f = 299.0f - 299.0f / float(i + 6);
        b = b + 0.015f;
        int v = int(std::nearbyint(double(f) / double(b)));
        float w = float(320 - int(std::nearbyint(a)));
        float s = w / 300.0f / 1.5f;
        for (int k = 0; k < 320; ++k) {
            int u = int(std::nearbyint(k * double(s) / 1.5));
            Color p = NoisePixels[(v + scroll) % 300 * 300 + u];
            int r = ColorRed(p);
            if (r == 0)
                p = MakeColor(1, 1, 1);
            int y = ExactLineTop(i, r);
            for (int row = std::max(y, 0); row < std::min(y + i + 100, 240); ++row)
                canvas[size_t(row) * 320 + k] = p;
        }
        a = a + 0.190476194f;
    }
    return canvas;
}

// Smooth hills with flat black valleys and some full-white peaks.
static void FillNoise()
{
    for (int i = 0; i < 90000; ++i) {
        int x = i % 300, y = i / 300;
        double h = 140 * std::sin(x * 0.07) * std::cos(y * 0.05) + 90 * std::sin((x + 2 * y) * 0.23);
        int g = std::clamp(int(h), 0, 255);
        if ((x * 7 + y * 13) % 97 == 0)
            g = 255;
        NoisePixels[i] = MakeColor(g, g, g);
    }
}

// Harsh noise: each sample black, white or anything, at random, so that
// neighbouring slices jump between their lowest and highest tops and black
// lines start below the ends of farther lines.
static void FillHarshNoise()
{
    uint32_t state = 12345;
    for (Color& c : NoisePixels) {
        state = state * 1103515245u + 12345u;
        uint32_t pick = state >> 16;
        int g = pick % 3 == 0 ? 0 : pick % 3 == 1 ? 255 : int(pick >> 2 & 255);
        c = MakeColor(g, g, g);
    }
}

static void ExpectWholeLines(int frame, int scroll)
{
    std::vector<uint32_t> expected = PaintTerrain(scroll);
    std::vector<uint32_t> canvas = ReadCanvas();
    int wrong = 0;
    size_t first = 0;
    for (size_t e = 0; e < canvas.size(); ++e) {
        if (canvas[e] != expected[e] && wrong++ == 0)
            first = e;
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame << ", first at " << first % 320 << "," << first / 320 << ": " << std::hex
                        << canvas[first] << " instead of " << expected[first];
}

// Three hundred frames, one full turn of the scroll, checked at both ends,
// in the middle and after the wrap.
static void RunAndCompare()
{
    SetShowTime(55000);
    for (int frame = 0; frame <= 300; ++frame) {
        TerrainFlightScene();
        if (frame == 0 || frame == 1 || frame == 150 || frame == 299 || frame == 300)
            ExpectWholeLines(frame, frame % 300);
    }
}

TEST(Terrain, CanvasMatchesEveryLineDrawnWholeOverHills)
{
    BootForTest();
    FillNoise();
    RunAndCompare();
}

TEST(Terrain, CanvasMatchesEveryLineDrawnWholeOverHarshNoise)
{
    BootForTest();
    FillHarshNoise();
    RunAndCompare();
}

TEST(Terrain, CanvasMatchesEveryLineDrawnWholeOverTheNoisePicture)
{
    BootForTest();
    int bright = 0;
    for (Color c : NoisePixels)
        bright += ColorRed(c) > 100;
    ASSERT_GT(bright, 1000) << "the noise picture is loaded";
    RunAndCompare();
}

TEST(Terrain, BlackNoiseGivesFlatGroundFromRow119)
{
    BootForTest();
    for (Color& c : NoisePixels)
        c = 0;
    SetShowTime(55000);
    TerrainFlightScene();
    std::vector<uint32_t> canvas = ReadCanvas();
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(canvas[118 * 320 + x], 0u) << x;
        for (int y = 119; y < 240; ++y)
            ASSERT_EQ(canvas[size_t(y) * 320 + x], MakeColor(1, 1, 1)) << x << "," << y;
    }
}

// ---- bat and flashes --------------------------------------------------------------------

TEST(Terrain, BatPlacedOnlyInsideItsWindowThenSteps)
{
    BootForTest();
    SetShowTime(58000); // not placed; 58000 ms since the start value 0: a step
    TerrainFlightScene();
    EXPECT_EQ(BatTop(), 480);
    EXPECT_EQ(BatLeft(), 630);
    EXPECT_EQ(BatFrameIndex(), 1);
    SetShowTime(58050); // placed; no step in the same frame
    TerrainFlightScene();
    EXPECT_EQ(BatLeft(), 640);
    EXPECT_EQ(BatTop(), 40);
    EXPECT_EQ(BatFrameIndex(), 1);
    SetShowTime(58100); // window end excluded; only 50 ms since placing
    TerrainFlightScene();
    EXPECT_EQ(BatLeft(), 640);
    struct Step
    {
        int64_t T;
        int X, Frame;
    };
    const Step steps[] = {
        { 58150, 640, 1 }, // exactly 100 ms: no step
        { 58151, 630, 2 },
        { 58252, 620, 3 },
        { 58353, 610, 0 },
        { 58454, 600, 1 },
    };
    for (const Step& s : steps) {
        SetShowTime(s.T);
        TerrainFlightScene();
        EXPECT_EQ(BatLeft(), s.X) << s.T;
        EXPECT_EQ(BatFrameIndex(), s.Frame) << s.T;
        EXPECT_EQ(BatTop(), 40);
    }
}

TEST(Terrain, FlashWindowsExcludeTheirEnds)
{
    BootForTest();
    struct Case
    {
        int64_t T;
        bool White;
    };
    const Case cases[] = {
        { 66290, false },
        { 66291, true },
        { 66389, true },
        { 66390, false },
        { 66730, false },
        { 66731, true },
        { 66829, true },
        { 66830, false },
        { 67200, false },
        { 67201, true },
        { 67399, true },
        { 67400, false },
    };
    for (const Case& c : cases) {
        SetShowTime(c.T);
        TerrainFlightScene();
        // Canvas row 0 lies above every hill: black unless the flash whitened it.
        EXPECT_EQ(CanvasPixel(0, 0), c.White ? 0xffffffu : 0u) << c.T;
        if (c.White) {
            EXPECT_EQ(FramePixel(320, 470), 0xffffffu) << c.T;
        }
    }
}

// The flash whitens the Canvas before it is laid over the sky, and the bat is
// blitted after that: a bat still on the screen shows over the white.
TEST(Terrain, BatShowsOverTheFlash)
{
    BootForTest();
    int64_t now = 58050; // placed at (640, 40)
    SetShowTime(now);
    TerrainFlightScene();
    for (int step = 0; step < 34; ++step) { // 34 steps of 10: x = 300
        now += 101;
        SetShowTime(now);
        TerrainFlightScene();
    }
    ASSERT_EQ(BatLeft(), 300);
    SetShowTime(66300);
    TerrainFlightScene();
    int batPixels = 0;
    for (int y = 40; y < 104; ++y)
        for (int x = 300; x < 364; ++x)
            batPixels += FramePixel(x, y) != 0xffffffu;
    EXPECT_GT(batPixels, 100);
    EXPECT_EQ(FramePixel(299, 70), 0xffffffu);
    EXPECT_EQ(FramePixel(364, 70), 0xffffffu);
    EXPECT_EQ(FramePixel(330, 104), 0xffffffu);
}
