// The bitmap-font text writer: both font sheets cut into one sprite per
// character at start-up, and a line of text written as a row of those sprites.
#include "scenes/scenes.h"
#include "shell/show.h"

SpriteHandle ChromeGlyphs[61] = {}; // font 1, codes 32..92; entry 60 (backslash) is never cut
SpriteHandle NeonGlyphs[101] = {};  // font 2, codes 32..132; entry 100 is never cut

namespace {

constexpr int ChromeCell = 32;                     // chrome cells are 32 x 32, taken whole
constexpr int NeonPitchX = 32, NeonPitchY = 31;    // neon grid: 32 wide, 31 tall
constexpr int NeonGlyphW = 21, NeonGlyphRows = 20; // window cut from a neon cell
constexpr int NeonLeft = 5, NeonTop = 6;           // its offset inside the cell

// Reads w x h sheet pixels at (x0, y0), y outer, into scratch; makes the
// blank glyph while the sheet is open. 0 if the sheet cannot be opened.
SpriteHandle CutCell(SpriteHandle sheet, int x0, int y0, int w, int h, int glyphSize, Color* scratch)
{
    if (!BeginDraw(SpriteTarget(sheet)))
        return 0;
    const SpriteHandle glyph = NewSprite(glyphSize, glyphSize);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            scratch[y * w + x] = GetPixel(x0 + x, y0 + y);
    EndDraw();
    return glyph;
}

void CutChromeGlyph(int r, int c, int j)
{
    Color scratch[ChromeCell * ChromeCell];
    ChromeGlyphs[j]
        = CutCell(ChromeFontSheet, ChromeCell * c, ChromeCell * r, ChromeCell, ChromeCell, ChromeCell, scratch);
    if (ChromeGlyphs[j] == 0 || !BeginDraw(SpriteTarget(ChromeGlyphs[j])))
        return;
    for (int y = 0; y < ChromeCell; ++y)
        for (int x = 0; x < ChromeCell; ++x)
            PutPixel(x, y, scratch[y * ChromeCell + x]);
    EndDraw(); // black becomes transparent here
    SetSpriteScale(ChromeGlyphs[j], 2 * ChromeCell, 2 * ChromeCell);
}

void CutNeonGlyph(int r, int c, int j)
{
    Color scratch[NeonGlyphW * NeonGlyphRows];
    NeonGlyphs[j] = CutCell(NeonFontSheet, NeonPitchX * c + NeonLeft, NeonPitchY * r + NeonTop, NeonGlyphW,
        NeonGlyphRows, NeonGlyphW, scratch);
    if (NeonGlyphs[j] == 0 || !BeginDraw(SpriteTarget(NeonGlyphs[j])))
        return;
    // The blank glyph is already black, so black pixels are skipped; its last
    // row receives nothing and stays transparent.
    for (int y = 0; y < NeonGlyphRows; ++y)
        for (int x = 0; x < NeonGlyphW; ++x)
            if (scratch[y * NeonGlyphW + x] != 0)
                PutPixel(x, y, scratch[y * NeonGlyphW + x]);
    EndDraw();
    SetSpriteScale(NeonGlyphs[j], 2 * NeonGlyphW, 2 * NeonGlyphW);
}

} // namespace

void BuildFontGlyphs()
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            CutChromeGlyph(r, c, 10 * r + c);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            CutNeonGlyph(r, c, 10 * r + c);
}

void ReleaseFontGlyphs()
{
    for (SpriteHandle glyph : ChromeGlyphs)
        ReleaseSprite(glyph);
    for (SpriteHandle glyph : NeonGlyphs)
        ReleaseSprite(glyph);
}

void DrawBitmapText(int font, int x, int y, const char* text)
{
    if (font != 1 && font != 2)
        return;
    SpriteHandle* const glyphs = font == 1 ? ChromeGlyphs : NeonGlyphs;
    const int count = font == 1 ? 61 : 101;
    int pen = x;
    for (const char* p = text; *p != 0; ++p) {
        int code = static_cast<unsigned char>(*p);
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        const int index = code - 32;
        // A character outside the table draws nothing and takes no room, like
        // an empty entry.
        if (index < 0 || index >= count)
            continue;
        const SpriteHandle glyph = glyphs[index];
        if (font == 1)
            BlitOpaque(glyph, pen, y);
        else
            BlitBlended(glyph, pen, y, 255);
        // Glyphs are square: the display height is the pitch, 0 for an empty entry.
        pen += GetSpriteHeight(glyph);
    }
}
