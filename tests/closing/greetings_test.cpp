// The greetings: the scroll's spacing and stop, the drip's fall, splash
// windows and release interval, and the logo's shrinking spin.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "tests/closing/closing_test.h"
#include "shell/timeline.h"

namespace {

// Frame j of a 60 Hz run starting at show time t0.
int64_t FrameTime60(int64_t t0, int j) { return t0 + int64_t(j) * 1000 / 60; }

} // namespace

TEST(Greetings, LinesAreHeadingRuleGapAndSixteenNames)
{
    BootForTest();
    AtShowTime(127300);
    GreetingsScene();
    EXPECT_STREQ(GreetLineAt(0).Text, "GREETS");
    EXPECT_STREQ(GreetLineAt(1).Text, "------");
    EXPECT_STREQ(GreetLineAt(2).Text, "");
    EXPECT_STREQ(GreetLineAt(3).Text, "");
    for (int i = 4; i < 20; ++i) {
        const std::string name = GreetLineAt(i).Text;
        EXPECT_GE(name.size(), 3u) << i;
        EXPECT_LE(name.size(), 12u) << i;
        for (char c : name)
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))
                || c == ' ' || c == '.')
                << "line " << i << " '" << name << "'";
        for (int j = 4; j < i; ++j)
            EXPECT_STRNE(GreetLineAt(j).Text, name.c_str());
        EXPECT_EQ(GreetLineAt(i).X, 20.0f);
    }
}

TEST(Greetings, FirstLineDrawnAt480ThenRises)
{
    BootForTest();
    AtShowTime(127300);
    GreetingsScene();
    EXPECT_EQ(GreetLineCountNow(), 1);
    EXPECT_EQ(GreetLineAt(0).Y, 480.0f - 0.63f); // drawn at 480 before the move
    EXPECT_EQ(RoundEven(double(GreetLineAt(0).Y)), 479);
    EXPECT_EQ(GreetLineAt(1).Y, 480.0f);
}

// A line passes 438 on its 67th frame, 67 x 0.63 = 42.21 pixels above its
// start, and the next line starts in that same frame: drawn at 480 and moved
// at once, since the loop re-reads its bound.
TEST(Greetings, EachLineStartsOnThe67thFrameOfThePrevious)
{
    BootForTest();
    int64_t firstFrame[20] = { 1 };
    int64_t frame = 0;
    while (frame < 1400) {
        ++frame;
        AtShowTime(127300 + frame * 16);
        const int64_t before = GreetLineCountNow();
        GreetingsScene();
        const int64_t after = GreetLineCountNow();
        ASSERT_LE(after, before + 1) << "frame " << frame;
        if (after > before) {
            firstFrame[after - 1] = frame;
            EXPECT_LT(GreetLineAt(int(after) - 2).Y, 438.0f);
            EXPECT_EQ(GreetLineAt(int(after) - 1).Y, 480.0f - 0.63f);
        }
    }
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(firstFrame[i] - firstFrame[i - 1] + 1, 67) << "line " << i;
    EXPECT_EQ(GreetLineCountNow(), 20);
}

TEST(Greetings, LineStopsOnceWhollyAboveTheScreen)
{
    BootForTest();
    for (int frame = 1; frame <= 828; ++frame) {
        AtShowTime(127300 + frame * 16);
        GreetingsScene();
    }
    const float last = GreetLineAt(0).Y;
    EXPECT_GT(last, -42.0f); // about -41.64: still moves
    AtShowTime(127300 + 829 * 16);
    GreetingsScene();
    const float stopped = GreetLineAt(0).Y;
    EXPECT_NEAR(stopped, -42.27f, 0.01f);
    EXPECT_EQ(stopped, last - 0.63f);
    for (int frame = 830; frame < 900; ++frame) {
        AtShowTime(127300 + frame * 16);
        GreetingsScene();
    }
    EXPECT_EQ(GreetLineAt(0).Y, stopped);
}

TEST(Greetings, DripWaitsOutsideItsWindow)
{
    BootForTest();
    for (int j = 0; j < 40; ++j) {
        AtShowTime(FrameTime60(127300, j)); // up to 127950
        GreetingsScene();
    }
    EXPECT_EQ(GreetDropY(), 192.0f);
}

TEST(Greetings, FirstDropReachesTheEdgeOnItsSixtiethFrame)
{
    BootForTest();
    AtShowTime(127990);
    GreetingsScene(); // first frame, before the window
    int frames = 0;
    while (GreetDropY() <= 480.0f && frames < 100) {
        AtShowTime(FrameTime60(128001, frames));
        GreetingsScene();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
}

TEST(Greetings, NextDropIsReleasedAfter1650Ms)
{
    BootForTest();
    AtShowTime(127990);
    GreetingsScene(); // the idle drip's last frame is the first drop's release
    const int64_t released = 127990;
    int64_t lastBefore = released;
    for (int j = 0; j < 200; ++j) {
        const int64_t t = FrameTime60(128001, j);
        AtShowTime(t);
        GreetingsScene();
        if (GreetDropY() == 192.0f) {
            EXPECT_GT(t - released, 1650);
            EXPECT_LE(lastBefore - released, 1650);
            return;
        }
        lastBefore = t;
    }
    FAIL() << "no second drop";
}

// The speed grows in the release frame as in every frame of the window, so
// a later drop starts at 0.11 and lands a frame sooner than the first.
TEST(Greetings, LaterDropsLandOnTheirFiftyNinthFrame)
{
    BootForTest();
    AtShowTime(127990);
    GreetingsScene();
    int landings = 0;
    int framesSinceRelease = 0;
    for (int j = 0; j < 400 && landings < 3; ++j) {
        const float before = GreetDropY();
        AtShowTime(FrameTime60(128001, j));
        GreetingsScene();
        ++framesSinceRelease;
        if (before <= 480.0f && GreetDropY() > 480.0f) {
            EXPECT_EQ(framesSinceRelease, landings == 0 ? 60 : 59) << "drop " << landings;
            ++landings;
        }
        if (GreetDropY() == 192.0f)
            framesSinceRelease = 0;
    }
    EXPECT_EQ(landings, 3);
}

TEST(Greetings, SplashWindowsAreOpenAtBothEnds)
{
    BootForTest();
    struct Case
    {
        int64_t Dt;
        SpriteHandle Expected;
    };
    const Case cases[] = { { 17, 0 }, { 50, 0 }, { 51, SplashFrame1 }, { 99, SplashFrame1 }, { 100, 0 },
        { 101, SplashFrame2 }, { 149, SplashFrame2 }, { 150, 0 }, { 151, SplashFrame3 }, { 200, 0 },
        { 201, SplashFrame4 }, { 249, SplashFrame4 }, { 250, 0 }, { 251, BloodPuddle }, { 1600, BloodPuddle } };
    for (const Case& c : cases)
        EXPECT_EQ(SplashSpriteFor(c.Dt), c.Expected) << "dt " << c.Dt;
}

TEST(Greetings, LogoShrinksAndSpinsDownToATwoByTwoSpeck)
{
    BootForTest();
    SetSpriteScale(LogoWordB, 256, 106);
    AtShowTime(162500);
    GreetingsScene();
    EXPECT_EQ(GetSpriteWidth(LogoWordB), 256);
    EXPECT_EQ(GetSpriteHeight(LogoWordB), 106);
    const int sizes[][2] = { { 213, 88 }, { 178, 73 }, { 148, 61 }, { 123, 51 }, { 102, 42 } };
    for (int frame = 0; frame < 40; ++frame) {
        AtShowTime(162701 + frame * 16);
        GreetingsScene();
        if (frame < 5) {
            EXPECT_EQ(GetSpriteWidth(LogoWordB), sizes[frame][0]) << frame;
            EXPECT_EQ(GetSpriteHeight(LogoWordB), sizes[frame][1]) << frame;
        }
        if (frame >= 24) {
            EXPECT_EQ(GetSpriteWidth(LogoWordB), 2) << frame;
            EXPECT_EQ(GetSpriteHeight(LogoWordB), 2) << frame;
        }
    }
}

// Blitting the logo again at its centred place changes nothing exactly when
// the scene already drew it there.
TEST(Greetings, LogoStandsStillAndCentredBeforeItSpins)
{
    BootForTest();
    SetSpriteScale(LogoWordB, 256, 106);
    struct Case
    {
        int64_t T;
        bool Shown;
    };
    const Case cases[] = { { 162000, false }, { 162001, true }, { 162699, true } };
    for (const Case& c : cases) {
        AtShowTime(c.T);
        GreetingsScene();
        const std::vector<Color> drawn = ReadFrame();
        BlitBlended(LogoWordB, 192, 187);
        EXPECT_EQ(drawn == ReadFrame(), c.Shown) << "T " << c.T;
        EXPECT_EQ(GetSpriteWidth(LogoWordB), 256);
    }
}
