// The credits' windows and the slow fade's steps.
#include <gtest/gtest.h>

#include "tests/closing/closing_test.h"
#include "shell/timeline.h"

// Each test sets the show clock, runs a scene function and checks what it left in the frame. The
// credits test redraws the expected picture with its own blits, so a label shown 1 ms early or
// late makes a difference. The fade tests whiten Canvas and follow single pixels, relying on the
// scene to carry its level from call to call.
TEST(Credits, WindowsOpenAfterAndCloseAtTheirBounds)
{
    BootForTest();
    struct Case
    {
        int64_t E;
        bool CodeLabel, CodeName, MusicLabel, MusicName;
    };
    const Case cases[] = {
        { 0, false, false, false, false },
        { 700, false, false, false, false },
        { 701, true, false, false, false },
        { 1500, true, false, false, false },
        { 1501, true, true, false, false },
        { 2500, true, true, false, false },
        { 2501, false, false, false, false },
        { 3300, false, false, false, false },
        { 3301, false, false, true, false },
        { 4100, false, false, true, false },
        { 4101, false, false, true, true },
        { 6500, false, false, true, true },
        { 6501, false, false, false, false },
    };
    const int64_t start = 183100;
    for (const Case& c : cases) {
        AtShowTime(start + c.E);
        CreditsScene();
        // Copied out now, because the expected picture is drawn over the scene's in the same
        // target.
        const std::vector<Color> drawn = ReadFrame();
        ClearFrame(MakeColor(7, 7, 7));
        BlitOpaque(BiohazardPicture, 0, 0);
        if (c.CodeLabel)
            BlitBlended(CreditCodeLabel, 30, 40);
        if (c.CodeName)
            BlitBlended(CreditCodeName, 220, 250);
        if (c.MusicLabel)
            BlitBlended(CreditMusicLabel, 30, 40);
        if (c.MusicName)
            BlitBlended(CreditMusicName, 70, 250);
        EXPECT_TRUE(drawn == ReadFrame()) << "e " << c.E;
    }
}

TEST(SlowFade, LevelsFallByTwoToZero)
{
    BootForTest();
    FillCanvas(0, 0, 320, 240, MakeColor(255, 255, 255));
    int64_t t = 189600;
    AtShowTime(t);
    SlowFadeScene();
    EXPECT_EQ(FramePixel(0, 0), MakeColor(255, 255, 255));
    AtShowTime(t + 45); // not more than 45 ms: no step
    SlowFadeScene();
    EXPECT_EQ(FramePixel(0, 0), MakeColor(255, 255, 255));
    for (int level = 253; level >= -3; level -= 2) {
        // 46 ms is the shortest gap that steps. The first step comes just 1 ms after the idle call
        // at t + 45, so that call did not restart the wait.
        t += 46;
        AtShowTime(t);
        SlowFadeScene();
        // The last two rounds, -1 and -3, show that the level holds at 0 instead of wrapping.
        const int expected = level < 0 ? 0 : level;
        EXPECT_EQ(FramePixel(320, 240), MakeColor(expected, expected, expected)) << level;
    }
}

TEST(SlowFade, AtMostOneStepPerFrame)
{
    BootForTest();
    FillCanvas(0, 0, 320, 240, MakeColor(255, 255, 255));
    AtShowTime(189600);
    SlowFadeScene();
    // 1000 ms would hold 21 steps of 46 ms, yet the level may fall only from 255 to 253.
    AtShowTime(189600 + 1000);
    SlowFadeScene();
    EXPECT_EQ(FramePixel(639, 479), MakeColor(253, 253, 253));
}
