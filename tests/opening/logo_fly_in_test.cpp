// The title logo: each word's zoomed rectangle, the per-frame zoom and the
// strict windows of the two fly-ins.
#include <gtest/gtest.h>

#include "scenes/opening/opening.h"
#include "shell/timeline.h"
#include "tests/opening/helpers.h"

namespace {

constexpr int64_t Origin = 123000; // Millis() of the scene's first frame

// The frame the scene should show when nothing flies: the slabs and the
// words at rest that are named.
std::vector<uint32_t> Resting(bool wordA, bool wordB)
{
    ClearFrame(MakeColor(1, 2, 3));
    BlitOpaque(SlabsPicture, 0, 0);
    if (wordA) {
        SetSpriteScale(LogoWordA, 374, 98);
        BlitBlended(LogoWordA, 134, 78, 255);
    }
    if (wordB) {
        SetSpriteScale(LogoWordB, 256, 106);
        BlitBlended(LogoWordB, 180, 310, 255);
    }
    return CurrentFrame();
}

std::vector<uint32_t> SceneAt(int64_t e)
{
    HeadlessSetClock(Origin + e);
    LogoFlyInScene();
    return CurrentFrame();
}

} // namespace

TEST(LogoFlyIn, ZoomedRectangles)
{
    struct Case
    {
        int RestW, RestH, XTerm, YTerm;
        float Zoom;
        FlyInRect Want;
    };
    const Case cases[] = {
        { 374, 98, 67, -4, 30.0f, { -5383, -1354, 11220, 2940 } },  // word A's first frame
        { 374, 98, 67, -4, 1.65f, { -81, 35, 617, 162 } },          // (320 - 617) / 2 truncates to -148
        { 256, 106, 90, 258, 30.0f, { -3590, -1212, 7680, 3180 } }, // word B's first frame
        { 374, 98, 67, -4, 1.0f, { 40, 67, 374, 98 } },             // (320 - 374) / 2 = -27
        { 374, 98, 67, -4, 0.25f, { 180, 104, 94, 24 } },           // 93.5 -> 94, 24.5 -> 24: halves to even
        { 256, 106, 90, 258, 0.6f, { 173, 346, 154, 64 } },         // 153.6 -> 154, 63.6 -> 64
    };
    for (const Case& c : cases) {
        const FlyInRect r = LogoFlyInRect(c.RestW, c.RestH, c.XTerm, c.YTerm, c.Zoom);
        EXPECT_EQ(r.X, c.Want.X) << c.RestW << " " << c.Zoom;
        EXPECT_EQ(r.Y, c.Want.Y) << c.RestW << " " << c.Zoom;
        EXPECT_EQ(r.W, c.Want.W) << c.RestW << " " << c.Zoom;
        EXPECT_EQ(r.H, c.Want.H) << c.RestW << " " << c.Zoom;
    }
}

TEST(LogoFlyIn, WordAShrinksOneZoomStepPerFrame)
{
    BootForTest();
    SceneAt(0);
    SceneAt(301);
    EXPECT_EQ(GetSpriteWidth(LogoWordA), 11220);
    EXPECT_EQ(GetSpriteHeight(LogoWordA), 2940);
    EXPECT_FLOAT_EQ(LogoZoom, 28.95f);
    for (int frame = 2; frame <= 28; ++frame) // 28 frames inside the window, at 16 ms each
        SceneAt(301 + 16 * (frame - 1));
    EXPECT_EQ(GetSpriteWidth(LogoWordA), 617);
    EXPECT_EQ(GetSpriteHeight(LogoWordA), 162);
    EXPECT_NEAR(LogoZoom, 0.6f, 1e-4);
}

TEST(LogoFlyIn, StrictWindowsDecideWhatIsDrawn)
{
    BootForTest();
    enum Draws
    {
        SlabsOnly,
        ARest,
        BothRest,
        AFlying,
        BFlying
    };
    struct Step
    {
        int64_t E;
        Draws What;
        int FlyingWidth; // display width of the flying word
    };
    const Step steps[] = {
        { 0, SlabsOnly, 0 },
        { 300, SlabsOnly, 0 },
        { 301, AFlying, 11220 },
        { 799, AFlying, 10827 },
        { 800, SlabsOnly, 0 },
        { 801, ARest, 0 },
        { 1999, ARest, 0 },
        { 2000, ARest, 0 },
        { 2001, BFlying, 7680 },
        { 2499, BFlying, 7411 },
        { 2500, ARest, 0 },
        { 2501, BothRest, 0 },
        { 3800, BothRest, 0 },
    };
    for (const Step& s : steps) {
        const std::vector<uint32_t> got = SceneAt(s.E);
        const int widthA = GetSpriteWidth(LogoWordA), widthB = GetSpriteWidth(LogoWordB);
        switch (s.What) {
        case SlabsOnly:
            EXPECT_EQ(got, Resting(false, false)) << s.E;
            break;
        case ARest:
            EXPECT_EQ(got, Resting(true, false)) << s.E;
            break;
        case BothRest:
            EXPECT_EQ(got, Resting(true, true)) << s.E;
            // The resting sizes stay on the sprites after the slot.
            EXPECT_EQ(widthA, 374) << s.E;
            EXPECT_EQ(widthB, 256) << s.E;
            break;
        case AFlying:
            EXPECT_EQ(widthA, s.FlyingWidth) << s.E;
            break;
        case BFlying:
            EXPECT_EQ(widthB, s.FlyingWidth) << s.E;
            break;
        }
    }
    // The words are visible at all, or the comparisons above prove little.
    EXPECT_NE(Resting(false, false), Resting(true, false));
    EXPECT_NE(Resting(true, false), Resting(true, true));
}

TEST(LogoFlyIn, WordBTakesTheZoomWordALeftWhenNoFrameFallsBetween)
{
    BootForTest();
    SceneAt(0);
    SceneAt(301);                                // zoom 30 used, 28.95 left
    SceneAt(2001);                               // no frame in 800..2000 reset it
    EXPECT_EQ(GetSpriteWidth(LogoWordB), 7411);  // 256 x 28.95
    EXPECT_EQ(GetSpriteHeight(LogoWordB), 3069); // 106 x 28.95
}
