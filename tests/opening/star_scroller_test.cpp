// The starfield scroller: stars, gradient rules, raster bars, the scroller
// line and the skull chain with its snapshot and spawn windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scenes/opening/opening.h"
#include "shell/timeline.h"
#include "tests/opening/helpers.h"

namespace {

constexpr int64_t Origin = 7000; // ShowStart; frames are placed by show time

void SceneAtShowTime(int64_t e)
{
    HeadlessSetClock(Origin + e);
    StarScrollerScene();
}

// All stars dark and still, out of the way of the rows a test looks at.
void ParkStars()
{
    for (Star& s : StarField)
        s = { 10.0f, 180.0f, 0.0f, 0 };
}

} // namespace

TEST(StarScroller, StarFieldIsBuiltWithinItsRanges)
{
    BootForTest();
    int bright = 0;
    for (const Star& s : StarField) {
        EXPECT_EQ(s.X, std::floor(s.X));
        EXPECT_GE(s.X, 0.0f);
        EXPECT_LE(s.X, 319.0f);
        EXPECT_GE(s.Y, 50.0f);
        EXPECT_LE(s.Y, 189.0f);
        EXPECT_GE(s.Brightness, 10);
        EXPECT_LE(s.Brightness, 255);
        EXPECT_EQ(s.Speed, float(s.Brightness) / 50.0f);
        bright += s.Brightness > 200;
    }
    EXPECT_GT(bright, 0);
}

TEST(StarScroller, StarsMoveLeftAndWrapTo319)
{
    BootForTest();
    ShowStart = Origin;
    ParkStars();
    struct Case
    {
        float X, Speed, WantX;
        int WantColumn;
    };
    const Case cases[] = {
        { 0.1f, 0.2f, 319.0f, 319 }, // below 0: back at 319 in the same frame
        { 0.2f, 0.2f, 0.0f, 0 },     // exactly 0 stays
        { 3.5f, 0.0f, 3.5f, 4 },     // halves to even
        { 2.5f, 0.0f, 2.5f, 2 },
        { 100.0f, 5.1f, 94.9f, 95 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        StarField[i] = { cases[i].X, float(60 + 10 * i), cases[i].Speed, 200 + int(i) };
    SceneAtShowTime(28000);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_FLOAT_EQ(StarField[i].X, c.WantX) << i;
        const int row = 60 + 10 * int(i), grey = 200 + int(i);
        EXPECT_EQ(CanvasPixel(c.WantColumn, row), MakeColor(grey, grey, grey)) << i;
        EXPECT_EQ(FramePixel(2 * c.WantColumn + 1, 2 * row + 1) & 0xffffff, MakeColor(grey, grey, grey)) << i;
    }
}

TEST(StarScroller, GradientRulesShadeAcrossRows50And190)
{
    BootForTest();
    ShowStart = Origin;
    SceneAtShowTime(28000);
    struct Case
    {
        int Row, X;
        Color Want;
    };
    // Each channel is pen x x / 320 + back x (320 - x) / 320, truncated.
    const Case cases[] = {
        { 50, 0, MakeColor(255, 0, 255) },
        { 50, 160, MakeColor(127, 0, 255) },
        { 50, 319, MakeColor(0, 0, 255) },
        { 50, 64, MakeColor(204, 0, 255) },
        { 190, 0, MakeColor(0, 0, 255) },
        { 190, 160, MakeColor(127, 0, 255) },
        { 190, 319, MakeColor(254, 0, 255) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasPixel(c.X, c.Row), c.Want) << c.Row << " " << c.X;
    EXPECT_EQ(FramePixel(0, 100) & 0xffffff, MakeColor(255, 0, 255));
    EXPECT_EQ(FramePixel(639, 381) & 0xffffff, MakeColor(254, 0, 255));
}

TEST(StarScroller, BarsAppearAfter34100AndBounce)
{
    BootForTest();
    ShowStart = Origin;
    ParkStars();
    SceneAtShowTime(34100);
    for (int y = 0; y < 100; ++y) // no bars yet: the top is black canvas
        ASSERT_EQ(FramePixel(320, y) & 0xffffff, 0u) << y;
    EXPECT_EQ(RasterBars[4].Y, 80.0f);

    SceneAtShowTime(34101); // the first bar frame is also a white flash
    EXPECT_TRUE(FrameIsWhite());
    struct Bar
    {
        float Y, Speed;
    };
    const Bar after[] = { { 0.33f, 3 }, { 20.66f, 6 }, { 40.99f, 9 }, { 61.32f, 12 }, { 78.35f, -15 } };
    for (int j = 0; j < 5; ++j) {
        EXPECT_FLOAT_EQ(RasterBars[j].Y, after[j].Y) << j;
        EXPECT_EQ(RasterBars[j].Speed, after[j].Speed) << j;
    }

    SceneAtShowTime(34250); // bar 4 now drawn at 78.35, rounded to 78
    const Color full = SpritePixel(RasterBars[4].Sprite, 0, 10);
    ASSERT_NE(full, 0u);
    for (int x = 0; x < 640; x += 37) {
        EXPECT_EQ(FramePixel(x, 78) & 0xffffff, 0u) << x; // the bar's transparent top row
        EXPECT_EQ(FramePixel(x, 88) & 0xffffff, full) << x;
    }
    EXPECT_FLOAT_EQ(RasterBars[4].Y, 76.7f);
}

TEST(StarScroller, BarsStayBetweenTheTopAnd80)
{
    BootForTest();
    ShowStart = Origin;
    SceneAtShowTime(34150);
    int turns = 0;
    for (int f = 0; f < 400; ++f) {
        const float before = RasterBars[4].Speed;
        SceneAtShowTime(34300 + 16 * f);
        turns += RasterBars[4].Speed != before;
        for (const MovingSprite& bar : RasterBars) {
            ASSERT_GE(bar.Y, -2.0f);
            ASSERT_LE(bar.Y, 82.0f);
        }
    }
    EXPECT_GE(turns, 6); // bar 4 at 1.65 a frame crosses 80 pixels in about 49 frames
}

TEST(StarScroller, ScrollerEntersFromTheRightFourPixelsAFrame)
{
    BootForTest();
    ShowStart = Origin;
    ParkStars();
    EXPECT_EQ(ScrollX, 640);
    SceneAtShowTime(27701);
    EXPECT_EQ(ScrollX, 636);
    for (int y = 400; y < 464; ++y) // first character at x 640: nothing on the frame
        for (int x = 600; x < 640; ++x)
            ASSERT_EQ(FramePixel(x, y) & 0xffffff, 0u);
    SceneAtShowTime(27717);
    EXPECT_EQ(ScrollX, 632);
    // The A of "a funny" at x 636: its two left glyph columns, doubled.
    const std::vector<uint32_t> sheet = SpritePixels(ChromeFontSheet);
    for (int y = 400; y < 464; ++y)
        for (int x = 636; x < 640; ++x) {
            const uint32_t want = sheet[size_t(96 + (y - 400) / 2) * 320 + 96 + (x - 636) / 2];
            ASSERT_EQ(FramePixel(x, y) & 0xffffff, want) << x << "," << y;
        }
    EXPECT_EQ(std::strlen(ScrollerText), 85u);
}

TEST(StarScroller, WhiteFlashWindowsAreStrict)
{
    BootForTest();
    ShowStart = Origin;
    struct Step
    {
        int64_t E;
        bool White;
    };
    const Step steps[] = {
        { 34100, false },
        { 34101, true },
        { 34199, true },
        { 34200, false },
        { 40700, false },
        { 40701, true },
        { 40799, true },
        { 40800, false },
        { 40801, false },
        { 47300, false },
        { 47301, true },
        { 47399, true },
        { 47400, false },
    };
    for (const Step& s : steps) {
        SceneAtShowTime(s.E);
        EXPECT_EQ(FrameIsWhite(), s.White) << s.E;
    }
}

TEST(StarScroller, SkullChainGrowsToTenFollowingTheSnapshot)
{
    BootForTest();
    ShowStart = Origin;
    int chainFrames = 0;               // frames the leader has moved
    SkullSpot snapshot = { 0, 0, -1 }; // the leader at its snapshot frame
    int64_t firstFollower = -1;
    std::vector<int64_t> spawns; // show times at which SkullCount rose after the first follower
    int maxCount = 0;
    for (int64_t e = 27700; e <= 53900; e += 16) {
        const int before = SkullCount;
        SceneAtShowTime(e);
        if (e > 40800)
            ++chainFrames;
        if (e > 46900 && e < 47000)
            snapshot = { std::nearbyint(SkullTrail[0].X), std::nearbyint(SkullTrail[0].Y), (chainFrames - 1) % 360 };
        if (SkullCount == 2 && before == 1) {
            firstFollower = e;
            EXPECT_TRUE(FrameIsWhite()) << e;
            EXPECT_EQ(SkullTrail[1].X, snapshot.X);
            EXPECT_EQ(SkullTrail[1].Y, snapshot.Y);
            EXPECT_EQ(SkullTrail[1].Angle, snapshot.Angle);
        } else if (SkullCount > before) {
            spawns.push_back(e);
            const SkullSpot& added = SkullTrail[SkullCount - 1];
            EXPECT_EQ(added.X, snapshot.X) << e;
            EXPECT_EQ(added.Y, snapshot.Y) << e;
            EXPECT_EQ(added.Angle, snapshot.Angle) << e;
        }
        if (e <= 47300) {
            ASSERT_EQ(SkullCount, 1) << e;
        }
        maxCount = std::max(maxCount, SkullCount);
    }
    ASSERT_GE(snapshot.Angle, 0) << "no frame fell in the snapshot window";
    EXPECT_GT(firstFollower, 47300);
    EXPECT_LT(firstFollower, 47400);
    // First frames after 47700, 48100, ..., 50500 (frames every 16 ms from 27700).
    std::vector<int64_t> want;
    for (int64_t w = 47700; w <= 50500; w += 400)
        want.push_back(27700 + ((w - 27700) / 16 + 1) * 16);
    EXPECT_EQ(spawns, want);
    EXPECT_EQ(SkullCount, 10);
    EXPECT_EQ(maxCount, 10);
}

TEST(StarScroller, FollowersStartAtTheCornerWhenTheSnapshotWasMissed)
{
    BootForTest();
    ShowStart = Origin;
    SceneAtShowTime(40850);
    SceneAtShowTime(46800);
    SceneAtShowTime(47350); // no frame in 46900..47000: the snapshot is still (0, 0, 0)
    EXPECT_EQ(SkullCount, 2);
    EXPECT_EQ(SkullTrail[1].X, 0.0f);
    EXPECT_EQ(SkullTrail[1].Y, 0.0f);
    EXPECT_EQ(SkullTrail[1].Angle, 0);
    SceneAtShowTime(47450); // drawn at the corner, then one step heading right
    EXPECT_FLOAT_EQ(SkullTrail[1].X, 5.0f);
    EXPECT_NEAR(SkullTrail[1].Y, 0.0f, 1e-6);
    EXPECT_EQ(SkullTrail[1].Angle, 1);
}

TEST(StarScroller, WithoutTheThirdFlashTheFirstSpawnAddsEntryOne)
{
    BootForTest();
    ShowStart = Origin;
    SceneAtShowTime(40850); // leader heading 0
    SceneAtShowTime(46950); // snapshot of the leader after its second step, heading 1
    const SkullSpot leader = SkullTrail[0];
    SceneAtShowTime(47250);
    SceneAtShowTime(47450); // no frame in 47300..47400
    EXPECT_EQ(SkullCount, 1);
    SceneAtShowTime(47710);
    EXPECT_EQ(SkullCount, 2);
    EXPECT_EQ(SkullTrail[1].X, std::nearbyint(leader.X));
    EXPECT_EQ(SkullTrail[1].Y, std::nearbyint(leader.Y));
    EXPECT_EQ(SkullTrail[1].Angle, 1);
}

TEST(StarScroller, LeaderCirclesTheEllipseOnceEvery360Frames)
{
    BootForTest();
    ShowStart = Origin;
    ParkStars();
    SceneAtShowTime(40800); // the window is strict: no skull yet
    EXPECT_EQ(SkullTrail[0].X, 0.0f);
    struct Point
    {
        int Frame;
        float X, Y, Tolerance;
    };
    // 5 x cos and 1.5 x sin of a heading that turns one degree a frame.
    const Point path[] = {
        { 1, 291.0f, 112.0f, 0.0f }, // heading 0: straight right
        { 90, 575.0f, 197.0f, 1.0f }, { 180, 291.0f, 284.0f, 1.0f }, { 270, 2.0f, 199.0f, 1.0f },
        { 360, 286.0f, 112.0f, 0.1f }, // back where it began
    };
    size_t next = 0;
    for (int f = 1; f <= 360; ++f) {
        SceneAtShowTime(40800 + 16 * f);
        if (next < std::size(path) && path[next].Frame == f) {
            const Point& p = path[next++];
            EXPECT_NEAR(SkullTrail[0].X, p.X, p.Tolerance) << f;
            EXPECT_NEAR(SkullTrail[0].Y, p.Y, p.Tolerance) << f;
        }
    }
    EXPECT_EQ(next, std::size(path));
    // The leader is drawn where it stands, rounded: the picture pixel under
    // display pixel (32, 32) of its 64 x 64 square.
    const int x = int(std::nearbyint(SkullTrail[0].X)), y = int(std::nearbyint(SkullTrail[0].Y));
    const int w = GetSpritePixelWidth(SkullPicture), h = GetSpritePixelHeight(SkullPicture);
    const uint32_t centre = SpritePixel(SkullPicture, 65 * w / 128, 65 * h / 128);
    ASSERT_NE(centre, 0u) << "a black centre would prove nothing";
    EXPECT_EQ(FramePixel(x + 32, y + 32) & 0xffffff, centre) << x << "," << y;
}
