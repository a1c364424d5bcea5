// Slots 2 and 3: a black pause, then television static struck by white
// flashes that come faster and faster, fading at the end over the slabs.
#include <cstring>

#include "scenes/opening/opening.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static int32_t StaticStarted = 0;  // 1 from the scene's first frame on
static int64_t StaticStart = 0;    // Millis() of the scene's first frame
static int64_t LastStrobe = 0;     // Millis() of the last white flash
int32_t StrobeInterval = 4900;     // ms that must pass, strictly more, before the next flash
int32_t StrobeCount = 0;           // flashes counted so far, up to 24
int32_t StaticAlpha = 255;         // intensity of the static in the fading phase
static int64_t LastStaticFade = 0; // Millis() of the last fade step
uint32_t NoiseState = 74565;       // noise generator state, carried from frame to frame

namespace {

constexpr int CanvasW = 320, CanvasH = 240;

// Fills the open canvas with grey static straight through its pixel rows.
void WriteNoise()
{
    uint8_t* buffer = PixelBuffer();
    const int pitch = PixelBufferPitch();
    uint32_t s = NoiseState; // kept in a register for the 76 800 steps
    for (int row = 0; row < CanvasH; ++row) {
        uint8_t* p = buffer + row * pitch;
        for (int x = 0; x < CanvasW; ++x, p += 4) {
            // g in red, green and blue, 0 in alpha: one store per pixel.
            const uint32_t g = NextNoiseGrey(s);
            const uint8_t pixel[4] = { uint8_t(g), uint8_t(g), uint8_t(g), 0 };
            std::memcpy(p, pixel, 4);
        }
    }
    NoiseState = s;
}

// The next interval from the number of flashes so far; after the 24th the
// strobe keeps its 50 ms.
void NextStrobeInterval()
{
    if (StrobeCount >= 24)
        return;
    if (StrobeCount < 4)
        StrobeInterval = 800;
    else if (StrobeCount < 8)
        StrobeInterval = 400;
    else if (StrobeCount < 20)
        StrobeInterval = 200;
    else
        StrobeInterval = 50;
    ++StrobeCount;
}

} // namespace

void BlackPauseScene()
{
    if (BeginDraw(SpriteTarget(Canvas))) {
        FillRect(0, 0, 320, 240, 0);
        EndDraw();
    }
    BlitOpaque(Canvas, 0, 0);
}

void StaticNoiseScene()
{
    if (StaticStarted == 0) {
        StaticStart = Millis();
        LastStrobe = Millis();
        StaticStarted = 1;
    }
    BlitOpaque(SlabsPicture, 0, 0);

    if (GetSpritePixelWidth(Canvas) == CanvasW && GetSpritePixelHeight(Canvas) == CanvasH
        && BeginDraw(SpriteTarget(Canvas))) {
        WriteNoise();
        EndDraw(); // black static turns transparent here
    }

    if (Millis() - StaticStart > 11000) {
        if (Millis() - LastStaticFade > 150) {
            StaticAlpha = StaticAlpha < 10 ? 0 : StaticAlpha - 10;
            LastStaticFade = Millis();
        }
        BlitBlended(Canvas, 0, 0, StaticAlpha);
    } else
        BlitOpaque(Canvas, 0, 0);

    if (Millis() - LastStrobe > StrobeInterval) {
        WhiteFlashScene();
        LastStrobe = Millis();
        NextStrobeInterval();
    }
}
