// A tiny 5 x 7 bitmap alphabet for the lettering the grown pictures carry
// (loading line, disk label). Shading is left to the caller.
#pragma once

// In a namespace of their own: the other picture families keep helpers of the same names.
namespace grow {

// True where the glyph of c has ink at column 0..4, row 0..6 (top first).
// Upper case letters, digits, space and . , : ! - / ' ; anything else is blank.
bool GlyphInk(char c, int col, int row);
// Width in glyph cells of a line of n characters: 6 per character less the last gap.
inline int GlyphLineWidth(int n) { return n > 0 ? n * 6 - 1 : 0; }
// True where a line of text drawn from (0, 0) at `scale` pixels per cell has
// ink at pixel (x, y).
bool TextInk(const char* text, int scale, int x, int y);

} // namespace grow
