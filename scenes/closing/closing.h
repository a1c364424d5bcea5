// What the closing scenes share among their own files, and the few read-only
// views of scene state that the tests look at.
#pragma once
#include <cstdint>

#include "shell/show.h"

// ---- fire stage (fire_stage.cpp) ------------------------------------------------
void StampLightSpot(int64_t x, int64_t y, int64_t mode);
// Adds LightTable into the Canvas buffer with its top-left at buffer column x,
// buffer row y (rows bottom-up); mode 0 yellow, 1 magenta. Opens its own pass.
float FireSlideY(); // screen row of the Canvas's top edge during the slide
void DrawFireRules();
// Into the open pass: row 50 shades magenta to blue, row 190 blue to magenta,
// 320 pixels each from column 0.

// The fire and the plasma write the open Canvas pass through row pointers.
inline uint32_t* CanvasRow(uint8_t* base, int64_t pitch, int y)
{
    return reinterpret_cast<uint32_t*>(base + (239 - y) * pitch);
}
// The Canvas's row y (from the top) in its pixel buffer, bottom row first.
inline uint32_t CanvasWord(Color c) { return c == 0 ? 0 : c | 0xff000000u; }
// c as PutPixel stores it on the Canvas, whose key is black: opaque unless black.

// ---- band fillers (dot_curve_plasma.cpp) ------------------------------------------
// The curve draws with PutPixel, the plasma through row pointers, into the
// Canvas pass the fire stage holds open.
// The light spot and the heart wander along the same figure: the sine
// index steps by 5 and the cosine index by 2, each back to 0 past 360.
inline void StepWanderPhases(int64_t& phaseX, int64_t& phaseY)
{
    phaseY += 2;
    phaseX += 5;
    if (phaseY > 360)
        phaseY = 0;
    if (phaseX > 360)
        phaseX = 0;
}

void DrawDotCurve();
void DrawPlasma();

// ---- greetings (greetings.cpp) ------------------------------------------------------
struct GreetLine
{
    float X = 20.0f;       // screen x of the first glyph
    float Y = 480.0f;      // screen y of the top edge
    const char* Text = ""; // the line's text, never null
};
const GreetLine& GreetLineAt(int index); // 0..19
int64_t GreetLineCountNow();             // lines in the scroll so far, 1..20
float GreetDropY();                      // screen y of the drop's top edge
SpriteHandle SplashSpriteFor(int64_t dt);
// The picture drawn over the splashing puddle dt ms after the landing:
// a splash frame, the calm BloodPuddle after 250 ms, 0 between windows.

// ---- turning heart (heart_wallpaper.cpp) ------------------------------------------
struct HeartFrameRecord
{
    SpriteHandle Sprite = 0; // 30 x 25 shown at 60 x 50 (the broken heart 33 x 25)
    float X = 0.0f;          // screen x the frame is drawn at
    float Y = 0.0f;          // screen y the frame is drawn at
};
// Entries 0..8 the turning heart, 9 the broken heart, 10 empty. The shell
// releases the sprites of entries 0..9 at exit.
extern HeartFrameRecord HeartFrames[11];
int64_t HeartFrameNow(); // index of the frame shown, 0..8
