// The show's own lettering: a stroke font drawn as polylines on a small grid
// (rendered at any size through a distance field), and a 3 x 5 pixel font for
// small print.
#pragma once

// Stroke glyphs live on a grid 8 units wide; capitals span y = 0 (top) to
// y = 12 (baseline), lower case has its x-height at 4 and descends to 15.
constexpr float GlyphCapHeight = 12.0f;

// Whether character `code` has strokes (codes 32..126 may; a space has none).
bool HasStrokeGlyph(int code);

// Where a glyph's grid lands in a picture: grid (0, 0) at pixel (X, Y),
// ScaleX and ScaleY pixels a unit; the part below the baseline is squeezed by
// DescentScale so descenders fit short cells.
struct GlyphPlacement
{
    float X = 0, Y = 0;
    float ScaleX = 1, ScaleY = 1;
    float DescentScale = 1;
};

// Distance in pixels from pixel point (px, py) to the nearest stroke centre
// line of the glyph as placed; a large value when it has no strokes. Its
// gradient points away from the stroke, which the shaders use as a normal.
float StrokeDistance(int code, const GlyphPlacement& at, float px, float py);

// A 3 x 5 pixel glyph as five rows of three '#'/'.' characters, or nullptr.
const char* const* TinyGlyph(int code);
