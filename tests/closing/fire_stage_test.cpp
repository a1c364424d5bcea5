// The fire-framed stage: the fire's cut-off and mirror, the light spot's path
// and its wrapping stamp, the band windows and the slide.
#include <gtest/gtest.h>

#include "tests/closing/closing_test.h"
#include "shell/timeline.h"

namespace {

// The tests step the fire stage by setting the clock and calling its scene function, then read
// Canvas or the frame. Canvas holds fire in rows 191 to 239, its mirror in rows 0 to 48, rules on
// rows 50 and 190, and between them a band for the light spot, dot curve or plasma. Fire, spot and
// slide carry over from frame to frame, so each test boots first and the order of its frames
// matters. Tests that look for exact spot colours blacken the band beforehand, since a stamp mixes
// with what lies under it.
constexpr Color Black = 0;

bool IsBlack(Color c) { return (c & 0xffffff) == 0; }

// The band between the rules, rows 51..189, is black outside the brush's
// footprint, and inside it holds the brush upside down in yellow.
void ExpectLoneYellowStamp(int64_t x, int64_t y)
{
    const std::vector<Color> canvas = ReadCanvas();
    std::vector<bool> covered(320 * 240, false);
    for (int i = 0; i < 64; ++i) {
        for (int k = 0; k < 64; ++k) {
            const int cx = int(x) + k;
            // The spot's y counts up from the bottom, so brush row 0 lands lowest. With y = 87 the
            // brush covers rows 152 up to 89.
            const int cy = 239 - int(y) - i;
            const int32_t light = ColorRed(LightTable[64 * i + k]);
            ASSERT_EQ(At(canvas, 320, cx, cy), MakeColor(light, light, 0)) << "brush " << k << "," << i;
            // Unlit brush entries are marked too; the loop above has already checked that they are
            // black.
            covered[size_t(cy) * 320 + size_t(cx)] = true;
        }
    }
    for (int r = 51; r <= 189; ++r) {
        for (int c = 0; c < 320; ++c) {
            if (!covered[size_t(r) * 320 + size_t(c)]) {
                ASSERT_TRUE(IsBlack(At(canvas, 320, c, r))) << c << "," << r;
            }
        }
    }
    // The brush's brightest entry is (32, 32), and 239 - y - 32 gives the 207 - y used here.
    EXPECT_EQ(At(canvas, 320, int(x) + 32, 207 - int(y)), MakeColor(255, 255, 0));
}

} // namespace

TEST(FireStage, CutOffKeepsFifteenAndThirtyAndPutsOutBetween)
{
    BootForTest();
    AtShowTime(98000);
    FireStageScene();
    // Embers carry no blue, so the blue of row 238 averages only the pixel
    // itself with three zeros: a blue of s gives s / 4.
    struct Case
    {
        int Sum;
        int Expected;
    };
    // Averages of 14, 16, 17 and 29 go out, while 15 and those from 30 up stay. For example 63 / 4
    // = 15 is kept, but 64 / 4 = 16 becomes 0.
    const Case cases[] = { { 56, 0 }, { 59, 0 }, { 60, 15 }, { 63, 15 }, { 64, 0 }, { 68, 0 }, { 116, 0 }, { 119, 0 },
        { 120, 30 }, { 123, 30 }, { 124, 31 }, { 255, 63 } };
    // The seeds go in between two frames because the next fire step works on what Canvas already
    // holds. Ten columns apart, they cannot leak into each other's average.
    for (size_t n = 0; n < std::size(cases); ++n)
        PutCanvasPixel(10 + 10 * int(n), 238, MakeColor(0, 0, cases[n].Sum));
    AtShowTime(98017);
    FireStageScene();
    const std::vector<Color> canvas = ReadCanvas();
    for (size_t n = 0; n < std::size(cases); ++n) {
        const int column = 10 + 10 * int(n);
        EXPECT_EQ(ColorBlue(At(canvas, 320, column, 238)), cases[n].Expected) << "sum " << cases[n].Sum;
        // Row r is mirrored on row 239 - r, so row 238 shows up on row 1.
        EXPECT_EQ(ColorBlue(At(canvas, 320, column, 1)), cases[n].Expected) << "mirror of sum " << cases[n].Sum;
    }
}

TEST(FireStage, TopBandMirrorsBottomAndEdgesStayBlack)
{
    BootForTest();
    bool climbed = false;
    for (int frame = 0; frame < 90; ++frame) {
        AtShowTime(98000 + 17 * frame);
        FireStageScene();
        const std::vector<Color> canvas = ReadCanvas();
        for (int r = 0; r <= 48; ++r)
            for (int c = 0; c < 320; ++c)
                ASSERT_EQ(At(canvas, 320, c, r), At(canvas, 320, c, 239 - r)) << "frame " << frame << " row " << r;
        for (int r = 0; r < 240; ++r) {
            // The rules reach the side edges (row 50 starts in magenta at column 0), so their rows
            // and the band are left out.
            if (r >= 50 && r <= 190)
                continue;
            ASSERT_TRUE(IsBlack(At(canvas, 320, 0, r))) << "frame " << frame << " row " << r;
            ASSERT_TRUE(IsBlack(At(canvas, 320, 319, r))) << "frame " << frame << " row " << r;
        }
        // Row 49 separates the mirrored fire from the upper rule. Its counterpart, row 190, is the
        // lower rule and is not copied here.
        for (int c = 0; c < 320; ++c)
            ASSERT_TRUE(IsBlack(At(canvas, 320, c, 49))) << "frame " << frame << " column " << c;
        // Remembered across frames, because the fire needs time to climb and may sink below row
        // 200 again.
        for (int c = 0; c < 320; ++c)
            climbed = climbed || !IsBlack(At(canvas, 320, c, 200));
    }
    EXPECT_TRUE(climbed) << "the fire never reached row 200";
}

TEST(FireStage, RulesShadeBetweenMagentaAndBlue)
{
    BootForTest();
    AtShowTime(98000);
    FireStageScene();
    const std::vector<Color> canvas = ReadCanvas();
    EXPECT_EQ(At(canvas, 320, 0, 50), MakeColor(255, 0, 255));
    EXPECT_EQ(At(canvas, 320, 0, 190), MakeColor(0, 0, 255));
    // Red fades from left to right on the upper rule and grows on the lower one, so the two meet
    // at column 160. At column 319 the integer divisions give 0 above and 254 below.
    EXPECT_EQ(At(canvas, 320, 160, 50), At(canvas, 320, 160, 190));
    EXPECT_EQ(ColorRed(At(canvas, 320, 319, 50)), 255 * 1 / 320);
    EXPECT_EQ(ColorRed(At(canvas, 320, 319, 190)), 255 * 319 / 320);
}

TEST(FireStage, FirstStampsFollowTheRoundedPath)
{
    BootForTest();
    const int64_t expected[3][2] = { { 15, 87 }, { 16, 88 }, { 18, 89 } };
    for (int frame = 0; frame < 3; ++frame) {
        // Without this wipe the previous stamp would still be lit outside the new footprint and
        // would alter the colours where the two overlap.
        FillCanvas(0, 50, 320, 140, Black);
        AtShowTime(98000 + 17 * frame);
        FireStageScene();
        SCOPED_TRACE(frame);
        // The brightest pixel moves up one row per frame, through rows 120, 119 and 118.
        ExpectLoneYellowStamp(expected[frame][0], expected[frame][1]);
    }
}

// A frame whose Canvas pass cannot open leaves the spot where it was, path
// and phases alike, but the slide still steps.
TEST(FireStage, FrameWithoutCanvasKeepsTheSpotButSlides)
{
    BootForTest();
    const SpriteHandle canvas = Canvas;
    // A zero handle makes the Canvas pass fail to open. The real one is kept, as the readback at
    // the end needs it.
    Canvas = 0;
    for (int64_t t : { 124001, 124018 }) {
        AtShowTime(t);
        FireStageScene();
    }
    // Each sliding frame adds 2.5, so two frames make 5.
    EXPECT_EQ(FireSlideY(), 5.0f);
    Canvas = canvas;
    // Back before the slide's start the offset stays at 5, and the spot takes the first position
    // of its path, as if the two failed frames had not happened.
    AtShowTime(98000);
    FireStageScene();
    EXPECT_EQ(FireSlideY(), 5.0f);
    ExpectLoneYellowStamp(15, 87);
}

TEST(FireStage, StampWrapsPastWhiteThroughTheUnmaskedColour)
{
    BootForTest();
    // The brush's brightest entry (32, 32) lands on Canvas (x + 32, 207 - y).
    struct Case
    {
        int Mode;
        int RedBefore;
        Color Expected;
    };
    // m is the brush light plus the red already there; the old green and blue are dropped. Above
    // 255 the extra 256 spills into the next channel. For m = 400 red is 400 - 256 = 144, green
    // the same 144 plus the spilled 1, and blue the 1 spilled from green. In mode 1 the light goes
    // to red and blue, so red's spill shows alone in green.
    const Case cases[] = {
        { 0, 0, MakeColor(255, 255, 0) }, { 1, 0, MakeColor(255, 0, 255) },
        { 0, 145, MakeColor(144, 145, 1) }, // m = 400
        { 1, 45, MakeColor(44, 1, 44) },    // m = 300
        { 0, 1, MakeColor(0, 1, 1) },       // m = 256
        { 0, 255, MakeColor(254, 255, 1) }, // m = 510
    };
    for (const Case& c : cases) {
        FillCanvas(0, 0, 320, 240, Black);
        PutCanvasPixel(132, 107, MakeColor(c.RedBefore, 0, 0));
        StampLightSpot(100, 100, c.Mode);
        EXPECT_EQ(CanvasPixel(132, 107), c.Expected) << "mode " << c.Mode << " red " << c.RedBefore;
    }
    // A brush entry of 0 leaves the pixel alone: the corner stays as it was.
    FillCanvas(0, 0, 320, 240, MakeColor(9, 8, 7));
    StampLightSpot(100, 100, 0);
    // Were the zero entry mixed in as well, m = 9 would turn this pixel into (9, 9, 0).
    EXPECT_EQ(CanvasPixel(100, 139), MakeColor(9, 8, 7));
    EXPECT_EQ(CanvasPixel(132, 107), MakeColor(8, 9, 1)); // m = 264
}

TEST(FireStage, SpotTurnsMagentaOnlyInsideItsWindow)
{
    BootForTest();
    struct Step
    {
        int64_t T;
        bool Magenta;
    };
    // Bounds are strict: frames at 104100 and 104200 leave it yellow.
    const Step steps[] = { { 104100, false }, { 104200, false }, { 104150, true }, { 104300, true } };
    for (const Step& s : steps) {
        FillCanvas(0, 50, 320, 140, Black);
        AtShowTime(s.T);
        FireStageScene();
        const std::vector<Color> canvas = ReadCanvas();
        int lit = 0;
        for (int r = 51; r <= 189; ++r) {
            for (int c = 0; c < 320; ++c) {
                const Color p = At(canvas, 320, c, r);
                if (IsBlack(p))
                    continue;
                ++lit;
                // Over black m is at most 255 and nothing spills, so the two lit channels are
                // equal and the third is exactly 0.
                if (s.Magenta)
                    ASSERT_EQ(p, MakeColor(ColorRed(p), 0, ColorRed(p))) << "T " << s.T;
                else
                    ASSERT_EQ(p, MakeColor(ColorRed(p), ColorRed(p), 0)) << "T " << s.T;
            }
        }
        // Of the brush's 64 * 64 = 4096 entries 3173 are lit. A stamp cut off by the band's edge
        // would give fewer.
        EXPECT_EQ(lit, 3173) << "T " << s.T;
    }
}

TEST(FireStage, BandWindowsChangeWhatTheBandShows)
{
    BootForTest();
    AtShowTime(110700); // bound not reached: the spot is stamped as usual
    FireStageScene();
    // The first stamp lies at (15, 87), which puts its brightest pixel at (15 + 32, 207 - 87).
    EXPECT_EQ(CanvasPixel(47, 120), MakeColor(255, 255, 0));

    AtShowTime(110701); // dot curve: band cleared, the spot stopped
    FireStageScene();
    const std::vector<Color> dots = ReadCanvas();
    int lit = 0;
    for (int r = 51; r <= 189; ++r) {
        for (int c = 0; c < 320; ++c) {
            if (IsBlack(At(dots, 320, c, r)))
                continue;
            ++lit;
            EXPECT_TRUE(c >= 35 && c <= 285 && r >= 70 && r <= 170) << c << "," << r;
        }
    }
    EXPECT_GT(lit, 100);
    // A stamp left in the band would light thousands of pixels, so this limit also shows that the
    // band was cleared.
    EXPECT_LE(lit, 357);

    AtShowTime(117300); // between the windows: the band keeps its content
    FireStageScene();
    const std::vector<Color> kept = ReadCanvas();
    // Only the band is compared, because the fire outside it goes on burning.
    for (int r = 51; r <= 189; ++r)
        for (int c = 0; c < 320; ++c)
            ASSERT_EQ(At(kept, 320, c, r), At(dots, 320, c, r)) << c << "," << r;

    AtShowTime(117301); // plasma, first frame
    FireStageScene();
    // These are the plasma's first-draw values, so no earlier frame may have advanced its phases.
    EXPECT_EQ(CanvasPixel(0, 51), MakeColor(81, 0, 47));
    EXPECT_EQ(CanvasPixel(0, 128), MakeColor(0, 64, 32));
}

TEST(FireStage, SlideMovesStageAndPortraitAsOneStrip)
{
    BootForTest();
    AtShowTime(124000); // not yet sliding
    FireStageScene();
    EXPECT_EQ(FireSlideY(), 0.0f);
    struct Step
    {
        int PortraitY;
        int CanvasY;
    };
    // The offset grows by 2.5 after each drawn frame, and halves round to the even number: 2.5
    // gives 2 and 7.5 gives 8, while -477.5 gives -478 and -472.5 gives -472. The portrait thus
    // stays exactly 480 rows above Canvas.
    const Step steps[] = { { -480, 0 }, { -478, 2 }, { -475, 5 }, { -472, 8 }, { -470, 10 } };
    int64_t t = 124001;
    for (const Step& s : steps) {
        ClearFrame(MakeColor(1, 2, 3));
        AtShowTime(t);
        t += 17;
        FireStageScene();
        const std::vector<Color> drawn = ReadFrame();
        BlitOpaque(GhoulPortrait, 0, s.PortraitY);
        BlitOpaque(Canvas, 0, s.CanvasY);
        ASSERT_EQ(drawn, ReadFrame()) << "portrait at " << s.PortraitY;
    }
    // With the five frames above this makes 192, and 192 * 2.5 = 480 is the full slide.
    for (int frame = 5; frame < 192; ++frame) {
        AtShowTime(t);
        t += 17;
        FireStageScene();
    }
    EXPECT_EQ(FireSlideY(), 480.0f);
    // Five more steps would reach 492.5 if the offset were not held at 480.
    for (int frame = 0; frame < 5; ++frame) {
        AtShowTime(t);
        t += 17;
        FireStageScene();
        EXPECT_EQ(FireSlideY(), 480.0f);
    }
    const std::vector<Color> drawn = ReadFrame();
    ClearFrame(MakeColor(1, 2, 3));
    // At 480 Canvas has left the bottom of the frame, so the portrait alone makes up the expected
    // picture.
    BlitOpaque(GhoulPortrait, 0, 0);
    EXPECT_EQ(drawn, ReadFrame());
}
