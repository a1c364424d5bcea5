// Drawing passes: targets, resets, clipped writes, lines with both ends, the
// linear gradient (the shell's raster bars and the fire stage's horizontal
// rules, drawn by their own calls) and raw buffers.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/closing/closing.h"
#include "shell/assets.h"
#include "tests/platform/frame_util.h"

namespace {

// ---- passes ------------------------------------------------------------------

TEST(DrawPass, OnlyOneTargetAtATimeAndNeverANullOne)
{
    SpriteHandle s = NewSprite(4, 4);
    EXPECT_FALSE(BeginDraw(0));
    // SpriteTarget gives 0 for a handle it does not know, and BeginDraw refuses target 0, so a bad
    // sprite handle needs no check of its own.
    EXPECT_FALSE(BeginDraw(SpriteTarget(0)));
    EXPECT_EQ(SpriteTarget(987654), 0);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    // Both refusals leave the open pass as it was, so a single EndDraw is enough to let the frame
    // be opened next.
    EXPECT_FALSE(BeginDraw(FrameTarget()));
    EXPECT_FALSE(BeginDraw(SpriteTarget(s)));
    EndDraw();
    EXPECT_TRUE(BeginDraw(FrameTarget()));
    EndDraw();
    ReleaseSprite(s);
    EXPECT_FALSE(BeginDraw(SpriteTarget(s)));
    EXPECT_FALSE(BeginDraw(s));
}

TEST(DrawPass, BeginDrawResetsPenBackAndMode)
{
    SpriteHandle s = NewSprite(4, 1);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    SetPenColor(MakeColor(1, 2, 3));
    SetBackColor(MakeColor(9, 9, 9));
    // Mode 64 takes its colours from the gradient between back and pen colour. It is left on when
    // the pass ends, so the next pass would inherit it without a reset.
    SetDrawMode(64);
    EndDraw();
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    // Width 4 and height 1 reach from (0, 0) to (3, 0), the whole sprite. With no colour argument
    // the segment is drawn in the pen colour.
    DrawSegment(0, 0, 4, 1); // white in plain mode, whatever was set before
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(GetPixel(x, 0), 0xffffffu);
    EndDraw();
}

TEST(DrawPass, WritesOutsideAPassOrTheTargetAreDropped)
{
    SpriteHandle s = NewSprite(3, 3);
    FillRect(0, 0, 3, 3, 0xffffff); // no pass open
    PutPixel(1, 1, 0xffffff);
    // With no pass open GetPixel reads 0 anyway, so this alone does not show that the writes were
    // dropped. The later read of (1, 1) inside the pass does.
    EXPECT_EQ(GetPixel(1, 1), 0u);
    EXPECT_EQ(PixelBuffer(), nullptr);
    EXPECT_EQ(PixelBufferPitch(), 0);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    PutPixel(-1, 0, 0xffffff);
    PutPixel(3, 0, 0xffffff);
    PutPixel(0, 3, 0xffffff);
    // The right and bottom edges are exclusive: -5 + 6 = 1, so column 0 and row 0 are the last
    // ones covered.
    FillRect(-5, -5, 6, 6, MakeColor(0, 9, 0));   // covers only (0, 0)
    FillRect(2, 2, 100, 100, MakeColor(0, 0, 9)); // covers only (2, 2)
    // A zero or negative width draws nothing. Both calls start at (1, 1), which is checked below
    // to be still black.
    FillRect(1, 1, 0, 5, 0xffffff);
    FillRect(1, 1, -3, 5, 0xffffff);
    EXPECT_EQ(GetPixel(0, 0), MakeColor(0, 9, 0));
    EXPECT_EQ(GetPixel(2, 2), MakeColor(0, 0, 9));
    EXPECT_EQ(GetPixel(1, 1), 0u);
    EXPECT_EQ(GetPixel(1, 0), 0u);
    EXPECT_EQ(GetPixel(3, 0), 0u); // outside reads 0
    EXPECT_EQ(GetPixel(-1, -1), 0u);
    EndDraw();
}

TEST(DrawPass, GetPixelReturnsRedGreenBlueOnly)
{
    SpriteHandle s = NewSprite(1, 1);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    // 300 is 256 + 44, so the pixel reads back as red 44 and green 1.
    PutPixel(0, 0, MakeColor(300, 0, 0)); // unmasked: bits spill into green
    EXPECT_EQ(GetPixel(0, 0), MakeColor(300, 0, 0) & 0xffffff);
    PutPixel(0, 0, 0xff123456u);
    EXPECT_EQ(GetPixel(0, 0), 0x123456u);
    EndDraw();
}

TEST(DrawPass, ReleasingTheOpenSpriteEndsItsPass)
{
    SpriteHandle s = NewSprite(2, 2);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    ReleaseSprite(s);
    PutPixel(0, 0, 0xffffff); // must not touch freed pixels
    EXPECT_EQ(PixelBuffer(), nullptr);
    // Opening the frame without an EndDraw works only because the release closed the pass; a
    // second open pass would be refused.
    EXPECT_TRUE(BeginDraw(FrameTarget()));
    EndDraw();
}

TEST(DrawPass, FrameTargetDrawsIntoTheFrame)
{
    ClearFrame(MakeColor(5, 5, 5));
    ASSERT_TRUE(BeginDraw(FrameTarget()));
    DrawSegmentTo(0, 240, 639, 240, 0xffffff);
    // Clipped at the frame's edges, this leaves the 10 x 10 pixels of the bottom right corner.
    FillRect(630, 470, 20, 20, MakeColor(0, 0, 255));
    EXPECT_EQ(GetPixel(17, 240), 0xffffffu);
    EXPECT_EQ(PixelBufferPitch(), 640 * 4);
    // Raw rows start at the bottom: frame row 479 comes first.
    auto* words = reinterpret_cast<uint32_t*>(PixelBuffer());
    EXPECT_EQ(words[639] & 0xffffff, MakeColor(0, 0, 255));
    // Frame row 240 is stored as row 479 - 240 = 239. The mask drops the fourth byte, which is not
    // part of the colour.
    EXPECT_EQ(words[size_t(239) * 640 + 3] & 0xffffff, 0xffffffu);
    EndDraw();
    EXPECT_EQ(FrameAt(0, 240), 0xffffffu);
    EXPECT_EQ(FrameAt(0, 239), MakeColor(5, 5, 5));
    EXPECT_EQ(FrameAt(639, 479), MakeColor(0, 0, 255));
}

TEST(DrawPass, SpriteBufferIsBottomRowFirstRedGreenBlueAlpha)
{
    SpriteHandle s = NewSprite(4, 3);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    PutPixel(1, 0, MakeColor(10, 20, 30)); // top row
    PutPixel(2, 2, MakeColor(40, 50, 60)); // bottom row
    EXPECT_EQ(PixelBufferPitch(), 16);
    const uint8_t* p = PixelBuffer();
    // The top row is the last of the three stored, so it lies two pitches of 16 bytes in; column 1
    // adds 4 more.
    const uint8_t* top = p + 2 * 16 + 1 * 4;
    EXPECT_EQ(top[0], 10);
    EXPECT_EQ(top[1], 20);
    EXPECT_EQ(top[2], 30);
    const uint8_t* bottom = p + 2 * 4;
    EXPECT_EQ(bottom[0], 40);
    EXPECT_EQ(bottom[1], 50);
    EXPECT_EQ(bottom[2], 60);
    EndDraw();
    // After the pass the fourth byte is the alpha the key gives.
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    EXPECT_EQ(PixelBuffer()[2 * 16 + 1 * 4 + 3], 255);
    // This is the bottom left pixel, which was never drawn: it is still black, the transparent
    // key, so its alpha is 0.
    EXPECT_EQ(PixelBuffer()[0 + 3], 0);
    EndDraw();
}

// ---- lines -------------------------------------------------------------------

struct LineCase
{
    int X1, Y1, X2, Y2;
};

// GoogleTest finds this by argument-dependent lookup and prints the end points of a failing case
// instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2; }

class Segment : public testing::TestWithParam<LineCase>
{
};

TEST_P(Segment, BresenhamIncludesBothEndsAndOnePixelPerStep)
{
    const LineCase& c = GetParam();
    // Each case must keep both ends within 40 x 30, since pixels outside read 0 and the end checks
    // would fail.
    SpriteHandle s = NewSprite(40, 30);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    DrawSegmentTo(c.X1, c.Y1, c.X2, c.Y2, 0xffffff);
    EXPECT_EQ(GetPixel(c.X1, c.Y1), 0xffffffu);
    EXPECT_EQ(GetPixel(c.X2, c.Y2), 0xffffffu);
    int dx = std::abs(c.X2 - c.X1), dy = std::abs(c.Y2 - c.Y1);
    int count = 0;
    for (int y = 0; y < 30; y++) {
        int inRow = 0;
        for (int x = 0; x < 40; x++) {
            if (GetPixel(x, y)) {
                count++;
                inRow++;
                // Every pixel lies within half a pixel of the ideal line.
                double cross = double(x - c.X1) * (c.Y2 - c.Y1) - double(y - c.Y1) * (c.X2 - c.X1);
                // Dividing by the longer axis turns the cross product into the distance along the
                // shorter one. For (2, 3) to (10, 7), pixel (3, 3) gives 4 / 8 = 0.5, exactly the
                // limit, hence the small tolerance. A single point has length 0 and is skipped to
                // avoid dividing by it.
                double along = std::max(dx, dy);
                if (along > 0) {
                    EXPECT_LE(std::fabs(cross) / along, 0.5 + 1e-9) << x << "," << y;
                }
            }
        }
        // A steep or diagonal line moves one row per step, so no row holds two pixels. A flatter
        // line may have several in a row.
        if (dy >= dx && dy > 0) {
            EXPECT_LE(inRow, 1);
        }
    }
    // The longer axis sets the number of steps, and the starting pixel adds one: dx 8 and dy 4
    // give 9 pixels, a single point gives 1.
    EXPECT_EQ(count, std::max(dx, dy) + 1);
    EndDraw();
}

INSTANTIATE_TEST_SUITE_P(Lines, Segment,
    testing::Values(LineCase { 2, 3, 10, 7 }, LineCase { 10, 7, 2, 3 }, LineCase { 5, 1, 8, 25 },
        LineCase { 30, 20, 0, 0 }, LineCase { 4, 4, 4, 4 }, LineCase { 0, 9, 39, 9 }, LineCase { 7, 29, 7, 0 },
        LineCase { 0, 29, 29, 0 }));

TEST(Segment, DrawSegmentSpansWidthAndHeightMinusOne)
{
    SpriteHandle s = NewSprite(20, 20);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    DrawSegment(3, 4, 5, 1, MakeColor(0, 255, 0)); // (3, 4) to (7, 4)
    DrawSegment(10, 2, 1, 0, 0xffffff);            // nothing: h is 0
    DrawSegment(10, 2, 0, 5, 0xffffff);            // nothing: w is 0
    SetPenColor(MakeColor(0, 0, 255));
    DrawSegment(15, 10, 1, 100); // down to row 109, clipped at 19
    for (int x = 0; x < 20; x++)
        EXPECT_EQ(GetPixel(x, 4), (x >= 3 && x <= 7) ? MakeColor(0, 255, 0) : 0u) << x;
    for (int y = 0; y < 20; y++) {
        EXPECT_EQ(GetPixel(10, y), 0u);
        EXPECT_EQ(GetPixel(15, y), y >= 10 ? MakeColor(0, 0, 255) : 0u) << y;
    }
    EndDraw();
}

TEST(Segment, FarOffLinesAreClippedWithoutWalkingTheirLength)
{
    SpriteHandle s = NewSprite(10, 10);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    // The ends are 4000000000 apart, more than a 32-bit int can hold, so this also exercises the
    // arithmetic on the differences.
    DrawSegmentTo(-2000000000, 5, 2000000000, 5, 0xffffff);
    DrawSegmentTo(-2000000000, -2000000000, 2000000000, 2000000000, MakeColor(0, 9, 0));
    for (int x = 0; x < 10; x++)
        EXPECT_EQ(GetPixel(x, 5), x == 5 ? MakeColor(0, 9, 0) : 0xffffffu) << x;
    for (int i = 0; i < 10; i++)
        EXPECT_NE(GetPixel(i, i), 0u) << i;
    EndDraw();
}

// ---- gradient ------------------------------------------------------------

class RasterBar : public testing::TestWithParam<Color>
{
};

TEST_P(RasterBar, RowsRiseToTheFullColourAndFallAgain)
{
    const Color c = GetParam();
    SpriteHandle bar = NewRasterBar(c);
    ASSERT_EQ(GetSpritePixelHeight(bar), 20);
    for (int y = 0; y < 20; y++) {
        int share = y < 10 ? y : 20 - y; // tenths of the colour
        // Multiplying before dividing keeps the precision: 97 x 3 / 10 is 29, while 97 / 10 x 3
        // would be 27.
        Color want = MakeColor(ColorRed(c) * share / 10, ColorGreen(c) * share / 10, ColorBlue(c) * share / 10);
        EXPECT_EQ(SpritePixel(bar, 0, y), want) << "row " << y;
    }
    // Row 0 is black, hence transparent: a blended bar shows the frame there.
    ClearFrame(0xffffff);
    // The bar is stretched to the frame's width but keeps its 20 rows, so frame row 10 shows the
    // full colour.
    SetSpriteScale(bar, 640, 20);
    BlitBlended(bar, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), 0xffffffu);
    EXPECT_EQ(FrameAt(639, 0), 0xffffffu);
    EXPECT_EQ(FrameAt(320, 10), c);
    BlitOpaque(bar, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Colours, RasterBar,
    testing::Values(MakeColor(255, 120, 40), MakeColor(40, 40, 40), MakeColor(255, 255, 255), MakeColor(97, 201, 133)));

TEST(RasterBar, LowestColourLeavesOnlyTheTopRowTransparent)
{
    SpriteHandle bar = NewRasterBar(MakeColor(40, 40, 40));
    // 40 x 1 / 10 = 4, still not black. Channels below 10 would truncate to 0 here and make this
    // row transparent too.
    EXPECT_EQ(SpritePixel(bar, 0, 1), MakeColor(4, 4, 4));
    EXPECT_EQ(SpritePixel(bar, 0, 19), MakeColor(4, 4, 4));
}

TEST(Gradient, FireRulesShadeMagentaToBlueTruncated)
{
    SpriteHandle s = NewSprite(320, 240);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    DrawFireRules();
    // t = x / 320; red = 255 x (1 - t) on row 50 and 255 x t on row 190.
    struct
    {
        // At x = 200 red is 255 x 120 / 320 = 95.6 on row 50 and 255 x 200 / 320 = 159.4 on row
        // 190. Both are cut to 95 and 159, so the two need not add up to 255.
        int X, Red50, Red190;
    } rows[] = { { 0, 255, 0 }, { 1, 254, 0 }, { 160, 127, 127 }, { 200, 95, 159 }, { 319, 0, 254 } };
    for (const auto& r : rows) {
        EXPECT_EQ(GetPixel(r.X, 50), MakeColor(r.Red50, 0, 255)) << r.X;
        EXPECT_EQ(GetPixel(r.X, 190), MakeColor(r.Red190, 0, 255)) << r.X;
    }
    EXPECT_EQ(GetPixel(0, 49), 0u);
    EXPECT_EQ(GetPixel(0, 51), 0u);
    EXPECT_EQ(GetPixel(0, 189), 0u);
    EndDraw();
}

TEST(Gradient, ClampsBeyondTheEndsAndColoursFillsAndPixels)
{
    SpriteHandle s = NewSprite(30, 3);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    SetDrawMode(64);
    SetBackColor(MakeColor(100, 0, 0));
    SetPenColor(MakeColor(0, 200, 0));
    SetLinearGradient(10, 0, 20, 0);
    // In mode 64 the white passed here is ignored: the back colour is the gradient's start and the
    // pen colour its end.
    FillRect(0, 0, 30, 1, 0xffffff);
    // The shade depends on where the pixel lies, not on the shape drawn: x = 15 is halfway from 10
    // to 20, giving half of each colour.
    PutPixel(15, 1, 0xffffff);
    EXPECT_EQ(GetPixel(0, 0), MakeColor(100, 0, 0)); // before the start
    EXPECT_EQ(GetPixel(10, 0), MakeColor(100, 0, 0));
    EXPECT_EQ(GetPixel(13, 0), MakeColor(70, 60, 0)); // t = 3 / 10
    EXPECT_EQ(GetPixel(20, 0), MakeColor(0, 200, 0));
    EXPECT_EQ(GetPixel(29, 0), MakeColor(0, 200, 0)); // past the end
    EXPECT_EQ(GetPixel(15, 1), MakeColor(50, 100, 0));
    // Back in mode 0 the colour argument counts again, although the gradient is still set.
    SetDrawMode(0);
    PutPixel(15, 2, MakeColor(1, 2, 3));
    EXPECT_EQ(GetPixel(15, 2), MakeColor(1, 2, 3));
    EndDraw();
}

} // namespace
