// Not yet written: draws a black frame.
#include "shell/timeline.h"

void BuildFontGlyphs() {}

void DrawBitmapText(int, int, int, const char*) {}
SpriteHandle ChromeGlyphs[61];
SpriteHandle NeonGlyphs[101];
