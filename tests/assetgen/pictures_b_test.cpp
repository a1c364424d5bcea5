// What the scenes rely on in the lettering and pixel-art pictures: the font
// sheets' grids and palettes, the heart strip's key colour and outline, and
// the portrait's mouth where the drip begins. (Byte-for-byte repeatability
// and exact PNG kinds of every file are checked with the whole catalogue.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tools/assetgen/pictures/pictures.h"

namespace {

uint32_t Rgb(const Image& im, int x, int y)
{
    const uint8_t* p = PixelAt(im, x, y);
    return p[0] | p[1] << 8 | p[2] << 16;
}

int LitPixels(const Image& im, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            n += Rgb(im, x, y) != 0;
    return n;
}

const uint32_t Magenta = 0xFF00FF;
const uint32_t Outline = 0x050505;

} // namespace

TEST(ChromeFontSheet, FitsSixteenColoursAndEncodesAsAPalette)
{
    Image im = MakeChromeFontSheet();
    ASSERT_EQ(im.W, 320);
    ASSERT_EQ(im.H, 200);
    std::set<uint32_t> colours;
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            colours.insert(Rgb(im, x, y));
    EXPECT_LE(colours.size(), 16u);
    EXPECT_GE(colours.size(), 8u) << "too few colours for a chrome ramp";
    EXPECT_FALSE(EncodePng(im, PngKind::Palette4).empty());
}

// Cell j (row j / 10, column j % 10) is character 32 + j; the scroller needs
// letters, digits and the punctuation of its text, the space blank.
TEST(ChromeFontSheet, HasAGlyphInEveryCellTheScrollerUses)
{
    Image im = MakeChromeFontSheet();
    std::string needed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.()!?-'";
    for (char ch : needed) {
        int j = ch - 32;
        EXPECT_GT(LitPixels(im, 32 * (j % 10), 32 * (j / 10), 32, 32), 20) << "no glyph for '" << ch << "'";
    }
    EXPECT_EQ(LitPixels(im, 0, 0, 32, 32), 0) << "the space cell is not blank";
    EXPECT_GT(LitPixels(im, 0, 192, 320, 8), 50) << "no small print under the grid";
}

// The writer cuts 21 x 20 windows at (32c + 5, 31r + 6); a lit pixel outside
// them would be lost, and codes 127..131 must stay blank.
TEST(NeonFontSheet, LightsOnlyInsideTheGlyphWindows)
{
    Image im = MakeNeonFontSheet();
    ASSERT_EQ(im.W, 320);
    ASSERT_EQ(im.H, 310);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            int cx = x % 32, cy = y % 31;
            bool window = cx >= 5 && cx <= 25 && cy >= 6 && cy <= 25;
            if (!window) {
                ASSERT_EQ(Rgb(im, x, y), 0u) << "lit outside a window at " << x << "," << y;
            }
        }
    for (int code = 127; code <= 131; code++) {
        int j = code - 32;
        EXPECT_EQ(LitPixels(im, 32 * (j % 10), 31 * (j / 10), 32, 31), 0) << "code " << code;
    }
}

TEST(NeonFontSheet, HasBothCasesDigitsAndPunctuation)
{
    Image im = MakeNeonFontSheet();
    std::string needed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,-!?()'";
    for (char ch : needed) {
        int j = ch - 32;
        EXPECT_GT(LitPixels(im, 32 * (j % 10) + 5, 31 * (j / 10) + 6, 21, 20), 20) << "no glyph for '" << ch << "'";
    }
    // Lower case differs from upper case, or the sheet only repeats itself.
    int j = 'a' - 32, k = 'A' - 32;
    int differ = 0;
    for (int y = 6; y < 26; y++)
        for (int x = 5; x < 26; x++)
            differ += Rgb(im, 32 * (j % 10) + x, 31 * (j / 10) + y) != Rgb(im, 32 * (k % 10) + x, 31 * (k / 10) + y);
    EXPECT_GT(differ, 30);
}

// The heart frames are cut by dropping magenta: the background must be that
// colour exactly, each picture must stay inside its own frame, and the dark
// outline (5, 5, 5) must close every heart so none of it turns transparent.
TEST(HeartStrip, KeepsEachHeartOutlinedInsideItsFrameOnExactMagenta)
{
    Image im = MakeHeartStrip();
    ASSERT_EQ(im.W, 303);
    ASSERT_EQ(im.H, 25);
    const int starts[11] = { 0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 303 };
    for (int f = 0; f < 10; f++) {
        SCOPED_TRACE("frame " + std::to_string(f));
        int x0 = starts[f], x1 = starts[f + 1] - 1;
        int heart = 0;
        for (int y = 0; y < 25; y++)
            for (int x = x0; x <= x1; x++) {
                uint32_t c = Rgb(im, x, y);
                bool border = x == x0 || x == x1 || y == 0 || y == 24;
                if (border) {
                    ASSERT_EQ(c, Magenta) << "picture touches the frame edge at " << x << "," << y;
                    continue;
                }
                if (c == Magenta)
                    continue;
                ASSERT_NE(c, 0u) << "black would turn transparent at " << x << "," << y;
                bool nextToBack = Rgb(im, x - 1, y) == Magenta || Rgb(im, x + 1, y) == Magenta
                    || Rgb(im, x, y - 1) == Magenta || Rgb(im, x, y + 1) == Magenta;
                if (nextToBack)
                    ASSERT_EQ(c, Outline) << "open outline at " << x << "," << y;
                else if (c != Outline) {
                    const uint8_t* p = PixelAt(im, x, y);
                    ASSERT_GT(p[0], p[1]) << "not a red heart at " << x << "," << y;
                    heart++;
                }
            }
        EXPECT_GT(heart, 80);
    }
}

// Edge-on (frame 4) the heart is much narrower than at full face (frame 0),
// and the back (frame 8) is as wide as the front.
TEST(HeartStrip, TurnsFromFullFaceToEdgeOnAndRound)
{
    Image im = MakeHeartStrip();
    auto width = [&](int f) {
        int lo = 99, hi = -1;
        for (int y = 0; y < 25; y++)
            for (int x = 0; x < 30; x++)
                if (Rgb(im, 30 * f + x, y) != Magenta) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return hi - lo + 1;
    };
    EXPECT_LT(width(4) * 3, width(0) * 2);
    EXPECT_LT(width(4), width(2));
    EXPECT_LT(width(2), width(0));
    EXPECT_NEAR(width(8), width(0), 1);
}

// The show's drop starts at canvas (230..236, 96) and falls straight down:
// it must leave the mouth through blood, and a stream must run down the chin.
TEST(GhoulPortrait, DripStartsOnTheBloodyMouth)
{
    Image im = MakeGhoulPortrait();
    ASSERT_EQ(im.W, 320);
    int bloody = 0, total = 0;
    for (int y = 98; y <= 124; y++)
        for (int x = 231; x <= 234; x++) {
            const uint8_t* p = PixelAt(im, x, y);
            bloody += p[0] >= 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
            total++;
        }
    EXPECT_GE(bloody * 4, total * 3);
}
