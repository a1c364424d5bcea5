// The bitmap-font writer: the glyph cut from each sheet and where a line lands.
#include <gtest/gtest.h>

#include <string>

#include "tests/opening/helpers.h"

namespace {

// The backdrop is not black, so a black pixel drawn opaque and a transparent one that lets the
// backdrop through give different results.
constexpr Color Backdrop = MakeColor(200, 30, 10);

// The frame after writing one text on a plain backdrop.
std::vector<uint32_t> Written(int font, int x, int y, const char* text)
{
    // Clearing first keeps one text's pixels out of the next result, so two results can be
    // compared over the whole frame.
    ClearFrame(Backdrop);
    DrawBitmapText(font, x, y, text);
    return CurrentFrame();
}

// Sheet pixel under glyph pixel (gx, gy) of the character; the sheets are
// read once per test.
uint32_t ChromeSheetPixel(int code, int gx, int gy)
{
    // The sheet is read on the first call, so BootForTest() has to run before it, as it does in
    // each test here.
    static const std::vector<uint32_t> sheet = SpritePixels(ChromeFontSheet);
    const int j = code - 32;
    // Cells are 32 x 32, ten to a row, starting at character 32. 'A' is 65, so j = 33: row 3,
    // column 3, with its corner at (96, 96).
    return sheet[size_t(32 * (j / 10) + gy) * 320 + 32 * (j % 10) + gx];
}
uint32_t NeonSheetPixel(int code, int gx, int gy)
{
    static const std::vector<uint32_t> sheet = SpritePixels(NeonFontSheet);
    const int j = code - 32;
    // Rows are 31 apart but columns 32, and the glyph starts 5 across and 6 down in its cell. For
    // 'A', j = 33 gives the corner (3 x 32 + 5, 3 x 31 + 6) = (101, 99).
    return sheet[size_t(31 * (j / 10) + 6 + gy) * 320 + 32 * (j % 10) + 5 + gx];
}

} // namespace

TEST(TextWriter, GlyphTablesHoldEveryCutCellAndLeaveTheLastEntryEmpty)
{
    BootForTest();
    struct Font
    {
        const SpriteHandle* Glyphs;
        int Filled, Size;
    };
    // Size is the display size, twice the pixel size: 32 pixels are shown at 64 and 21 at 42.
    for (const Font& f : { Font { ChromeGlyphs, 60, 64 }, Font { NeonGlyphs, 100, 42 } }) {
        for (int j = 0; j < f.Filled; ++j) {
            // A missing glyph ends the test here, before its handle 0 is asked for a size.
            ASSERT_NE(f.Glyphs[j], 0) << j;
            EXPECT_EQ(GetSpriteWidth(f.Glyphs[j]), f.Size) << j;
            EXPECT_EQ(GetSpriteHeight(f.Glyphs[j]), f.Size) << j;
        }
        // This reads one entry past the filled ones, so each table must hold at least Filled + 1
        // entries.
        EXPECT_EQ(f.Glyphs[f.Filled], 0);
    }
}

TEST(TextWriter, EveryGlyphIsItsSheetWindowWithBlackTransparent)
{
    BootForTest();
    int lit = 0;
    for (int j = 0; j < 60; ++j) {
        const std::vector<uint32_t> glyph = SpritePixels(ChromeGlyphs[j]);
        ASSERT_EQ(glyph.size(), 32u * 32u);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t sheet = ChromeSheetPixel(32 + j, x, y);
                ASSERT_EQ(glyph[size_t(y) * 32 + x], sheet) << "chrome " << j << " " << x << "," << y;
                lit += sheet != 0;
            }
    }
    for (int j = 0; j < 100; ++j) {
        const std::vector<uint32_t> glyph = SpritePixels(NeonGlyphs[j]);
        ASSERT_EQ(glyph.size(), 21u * 21u);
        // Only 20 of the 21 glyph rows are compared with the sheet; the loop below expects the
        // last one to be black whatever the sheet holds there.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(glyph[size_t(y) * 21 + x], NeonSheetPixel(32 + j, x, y))
                    << "neon " << j << " " << x << "," << y;
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(glyph[size_t(20) * 21 + x], 0u) << "neon last row " << j;
    }
    EXPECT_GT(lit, 0) << "the chrome sheet is all black: nothing above was tested";
}

TEST(TextWriter, ChromeSpaceIsABlackSquareAndTheLetterFollowsAt64)
{
    BootForTest();
    const std::vector<uint32_t> f = Written(1, 0, 100, " A");
    int lit = 0;
    // The scan runs past the two letters on three sides, so a glyph that is too large or misplaced
    // shows up as a changed backdrop pixel.
    for (int y = 90; y < 175; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t got = f[size_t(y) * 640 + x] & 0xffffff;
            uint32_t want = Backdrop;
            // Chrome glyphs are drawn opaque, so the space covers its 64 x 64 square in black
            // instead of leaving a gap.
            if (y >= 100 && y < 164 && x < 64)
                want = 0;
            else if (y >= 100 && y < 164 && x < 128)
                want = ChromeSheetPixel('A', (x - 64) / 2, (y - 100) / 2); // transparent shows black
            ASSERT_EQ(got, want) << x << "," << y;
            lit += x >= 64 && x < 128 && y >= 100 && y < 164 && want != 0;
        }
    EXPECT_GT(lit, 0) << "the A glyph is blank: its placement was not tested";
}

TEST(TextWriter, NeonLettersAreBlendedAt42WithTheSpaceInvisible)
{
    BootForTest();
    const int x0 = 30, y0 = 200;
    const std::vector<uint32_t> f = Written(2, x0, y0, "A B");
    for (int y = y0 - 4; y < y0 + 46; ++y)
        for (int x = x0 - 4; x < x0 + 140; ++x) {
            uint32_t want = Backdrop;
            // Integer division truncates toward zero, so the row just above the text, y0 - 1, also
            // gives gy = 0. The y >= y0 test below keeps it out.
            const int gy = (y - y0) / 2;
            if (y >= y0 && gy < 20) // the glyph's last row (screen rows 40, 41) stays transparent
            {
                // Each glyph advances the pen by 42: A covers 0..41 from x0, the space 42..83 and
                // B 84..125.
                if (x >= x0 && x < x0 + 42)
                    want = NeonSheetPixel('A', (x - x0) / 2, gy);
                else if (x >= x0 + 84 && x < x0 + 126)
                    want = NeonSheetPixel('B', (x - x0 - 84) / 2, gy);
                if (want == 0)
                    want = Backdrop;
            }
            ASSERT_EQ(f[size_t(y) * 640 + x] & 0xffffff, want) << x << "," << y;
        }
}

TEST(TextWriter, LinesThatMustLookAlike)
{
    BootForTest();
    struct Case
    {
        const char* Why;
        int FontA, XA;
        const char* TextA;
        int FontB, XB;
        const char* TextB;
    };
    // The pairs starting left of the frame are worked out from the advance: at -128, X and Y take
    // 64 each and Z lands at 0; at -210, five neon letters of 42 bring F to 0.
    const Case cases[] = {
        { "lower case is upper-cased (chrome)", 1, 10, "quillmoor, (x)", 1, 10, "QUILLMOOR, (X)" },
        { "lower case is upper-cased (neon)", 2, 10, "greetings to all", 2, 10, "GREETINGS TO ALL" },
        { "a chrome backslash takes no room", 1, 50, "A\\B", 1, 50, "AB" },
        { "glyphs left of the frame still advance the pen", 1, -128, "XYZ", 1, 0, "Z" },
        { "neon glyphs left of the frame still advance the pen", 2, -42 * 5, "ABCDEF", 2, 0, "F" },
        { "an empty text draws nothing", 1, 0, "", 2, 0, "" },
        { "font 0 draws nothing", 0, 0, "ABC", 1, 0, "" },
        { "font 3 draws nothing", 3, 0, "ABC", 2, 0, "" },
        { "a line starting at the right edge is off the frame", 1, 640, "ABC", 1, 0, "" },
    };
    const std::vector<uint32_t> blank = Written(1, 0, 0, "");
    for (const Case& c : cases) {
        const std::vector<uint32_t> a = Written(c.FontA, c.XA, 300, c.TextA);
        const std::vector<uint32_t> b = Written(c.FontB, c.XB, 300, c.TextB);
        EXPECT_TRUE(FrameRegionEquals(a, b, 0, 0, 640, 480)) << c.Why;
    }
    // A neon backslash is drawn from the sheet and takes its 42.
    EXPECT_TRUE(FrameRegionEquals(Written(2, 0, 300, "\\B"), Written(2, 42, 300, "B"), 42, 0, 640, 480));
    // The comparison above starts at x = 42 and would also pass if the backslash drew nothing, so
    // its own pixels are checked here.
    EXPECT_FALSE(FrameRegionEquals(Written(2, 0, 300, "\\"), blank, 0, 0, 640, 480));
    // The alike pairs above must not all be blank frames.
    EXPECT_FALSE(FrameRegionEquals(Written(1, 10, 300, "QUILLMOOR"), blank, 0, 0, 640, 480));
    EXPECT_FALSE(FrameRegionEquals(Written(2, 0, 300, "F"), blank, 0, 0, 640, 480));
}
