// Slot 0: the loading picture with every row pushed sideways by a random
// amount each frame, settling in steps after four seconds.
#include <cstring>

#include "scenes/opening/opening.h"
#include "scenes/scenes.h"
#include "shell/show.h"

int32_t JitterAmplitude = 25;                    // largest sideways shift in canvas pixels
static int64_t LastJitterStep = 0;               // Millis() at the last step down of the amplitude
static uint8_t ScratchFrame[240 * 320 * 4] = {}; // the shifted picture in pixel-buffer order, rebuilt every frame

namespace {

constexpr int RowPixels = 320, Rows = 240;
constexpr int RowBytes = RowPixels * 4;

void StepAmplitudeDown(int64_t now)
{
    if (now - ShowStart > 4000 && now - LastJitterStep > 300) {
        if (JitterAmplitude >= 2) {
            JitterAmplitude -= 2;
            LastJitterStep = now;
        } else
            JitterAmplitude = 0;
    }
}

} // namespace

void ShiftRowWrapped(const uint8_t* srcRow, uint8_t* dstRow, int shift)
{
    // Two block moves instead of a modulo per pixel: the row's head lands at
    // `shift`, the `shift` pixels that fall off the right edge wrap to the left.
    std::memcpy(dstRow + shift * 4, srcRow, size_t(RowPixels - shift) * 4);
    std::memcpy(dstRow, srcRow + (RowPixels - shift) * 4, size_t(shift) * 4);
}

// Row moves assume the 320 x 240 layout; a sprite of another size is left alone.
static bool FitsScratch(SpriteHandle s)
{
    return GetSpritePixelWidth(s) == RowPixels && GetSpritePixelHeight(s) == Rows;
}

void LoadingJitterScene()
{
    ClearFrame(0);
    StepAmplitudeDown(Millis());

    if (FitsScratch(LoadingPicture) && BeginDraw(SpriteTarget(LoadingPicture))) {
        const uint8_t* picture = PixelBuffer();
        const int pitch = PixelBufferPitch();
        for (int row = 0; row < Rows; ++row) // bottom display row first, one draw per row
            ShiftRowWrapped(picture + row * pitch, ScratchFrame + row * RowBytes, RandomInt(JitterAmplitude));
        EndDraw();
    }
    if (FitsScratch(Canvas) && BeginDraw(SpriteTarget(Canvas))) {
        uint8_t* canvas = PixelBuffer();
        const int pitch = PixelBufferPitch();
        for (int row = 0; row < Rows; ++row)
            std::memcpy(canvas + row * pitch, ScratchFrame + row * RowBytes, RowBytes);
        EndDraw();
    }
    BlitOpaque(Canvas, 0, 0);
}
