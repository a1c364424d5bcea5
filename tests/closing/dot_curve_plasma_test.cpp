// The dot curve and the plasma, drawn straight into an open Canvas pass.
#include <gtest/gtest.h>

#include "tests/closing/closing_test.h"

namespace {

// Each test boots, then calls an effect's draw function through a helper that opens the Canvas
// pass, fills the background and closes the pass again, because the effects draw into a pass that
// is already open. Results are read back only after the pass has ended. The plasma moves on with
// each draw, so the exact pixel values hold only for the first draw after booting.
void DrawOne(void (*draw)(), Color background = 0)
{
    ASSERT_TRUE(BeginDraw(SpriteTarget(Canvas)));
    FillRect(0, 0, 320, 240, background);
    draw();
    EndDraw();
}

// Both ends are included, hence the + 1: rows 51 to 189 give 139 * 320 = 44480 pixels.
std::vector<Color> Rows(const std::vector<Color>& canvas, int first, int last)
{
    return std::vector<Color>(canvas.begin() + first * 320, canvas.begin() + (last + 1) * 320);
}

} // namespace

TEST(DotCurve, FirstFrameDotForNThree)
{
    BootForTest();
    DrawOne(DrawDotCurve);
    EXPECT_EQ(CanvasPixel(165, 126), MakeColor(205, 97, 132));
}

TEST(DotCurve, DotsStayInsideTheirBoxOverAWholeShapeCycle)
{
    BootForTest();
    for (int frame = 0; frame < 720; ++frame) {
        DrawOne(DrawDotCurve);
        const std::vector<Color> canvas = ReadCanvas();
        int lit = 0;
        for (int r = 0; r < 240; ++r) {
            for (int c = 0; c < 320; ++c) {
                const Color p = At(canvas, 320, c, r);
                if (p == 0)
                    continue;
                ++lit;
                // The box is centred on (160, 120), reaching 125 columns and 50 rows to each side.
                ASSERT_TRUE(c >= 35 && c <= 285 && r >= 70 && r <= 170) << "frame " << frame << " at " << c << "," << r;
                ASSERT_TRUE(ColorRed(p) >= 162 && ColorRed(p) <= 245) << frame;
                ASSERT_TRUE(ColorGreen(p) >= 32 && ColorGreen(p) <= 158) << frame;
                ASSERT_TRUE(ColorBlue(p) >= 68 && ColorBlue(p) <= 192) << frame;
            }
        }
        // An empty canvas would pass all the checks above, so each frame must show at least one
        // dot.
        ASSERT_GT(lit, 0) << frame;
    }
}

TEST(Plasma, FirstFrameWorkedPixels)
{
    BootForTest();
    DrawOne(DrawPlasma);
    // (0, 51): waves 41 + 6 + 64 + 64 = 175.
    EXPECT_EQ(CanvasPixel(0, 51), MakeColor(81, 0, 47));
    // (0, 128): all four waves read 64, the palette's extra entry 256.
    EXPECT_EQ(CanvasPixel(0, 128), MakeColor(0, 64, 32));
}

TEST(Plasma, DrawsRowsFiftyOneToOneEightyNineOnly)
{
    BootForTest();
    // The marker has to be a colour the plasma never draws, or a painted pixel would count as
    // untouched.
    const Color marker = MakeColor(1, 2, 3);
    DrawOne(DrawPlasma, marker);
    const std::vector<Color> canvas = ReadCanvas();
    for (int r = 0; r < 240; ++r) {
        const bool plasmaRow = r >= 51 && r <= 189;
        int markers = 0;
        for (int c = 0; c < 320; ++c)
            markers += At(canvas, 320, c, r) == marker ? 1 : 0;
        if (plasmaRow)
            EXPECT_EQ(markers, 0) << "row " << r;
        else
            EXPECT_EQ(markers, 320) << "row " << r;
    }
}

TEST(Plasma, PhasesComeBackAfter256Frames)
{
    BootForTest();
    DrawOne(DrawPlasma);
    const std::vector<Color> first = Rows(ReadCanvas(), 51, 189);
    DrawOne(DrawPlasma);
    EXPECT_NE(Rows(ReadCanvas(), 51, 189), first) << "the pattern does not move";
    // These 255 draws follow the two above, so the last is draw 257, exactly 256 steps after the
    // first.
    for (int frame = 2; frame <= 256; ++frame)
        DrawOne(DrawPlasma);
    EXPECT_EQ(Rows(ReadCanvas(), 51, 189), first);
}
