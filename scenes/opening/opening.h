// State of the opening scenes that their tests read. The scenes themselves
// reach each other only through shell/show.h; nothing else includes this.
#pragma once
#include <cstdint>

#include "shell/show.h"

// ---- loading jitter (loading_jitter.cpp) -------------------------------------
extern int32_t JitterAmplitude; // largest sideways row shift, canvas pixels
// dst[k] = src[(k - shift) mod 320]: one picture row pushed right with wrap-around.
void ShiftRowWrapped(const uint8_t* srcRow, uint8_t* dstRow, int shift);

// ---- television static (static_noise.cpp) ------------------------------------
extern int32_t StaticAlpha;    // intensity of the static once it fades
extern int32_t StrobeCount;    // white flashes counted so far, at most 24
extern int32_t StrobeInterval; // ms that must pass before the next flash
extern uint32_t NoiseState;    // noise generator state, 31 bits
// One generator step: the grey level it yields; advances state.
inline uint32_t NextNoiseGrey(uint32_t& state)
{
    const uint32_t s = state;
    state = (s >> 1) | (((s ^ (s >> 3)) & 1u) << 30);
    return ((s >> 4) ^ (s >> 1)) & 255u;
}

// ---- logo fly-in (logo_fly_in.cpp) --------------------------------------------
extern float LogoZoom; // zoom of the word flying in
struct FlyInRect
{
    int32_t X, Y, W, H; // frame position and display size
};
// Where a word at this zoom is drawn: the size rounded, the position from the
// word's x and y terms with halving that truncates towards zero.
FlyInRect LogoFlyInRect(int restW, int restH, int xTerm, int yTerm, float zoom);

// ---- star scroller (star_scroller.cpp) ----------------------------------------
struct Star
{
    float X;            // canvas column
    float Y;            // canvas row, never changes
    float Speed;        // canvas pixels moved left per frame
    int32_t Brightness; // grey level
};
struct SkullSpot
{
    float X, Y;    // screen position of the skull's top-left corner
    int32_t Angle; // heading in whole degrees
};
extern Star StarField[501];
extern int32_t ScrollX;          // screen x of the scroller's first character
extern int32_t SkullCount;       // skulls drawn, leader included, at most 10
extern SkullSpot SkullTrail[11]; // 0 the leader, 1..SkullCount - 1 followers
extern const char ScrollerText[];
