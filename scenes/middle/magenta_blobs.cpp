// Slot 12: twenty soft magenta balls drift over the blood-cell picture. Each
// is the light spot added straight into the Canvas pixels; where balls
// overlap the light flattens into a plateau of 220.
#include <cstring>

#include "scenes/middle/middle.h"
#include "scenes/scenes.h"
#include "shell/show.h"

// Damped by 1 % a frame and kicked by one of -0.5, -0.4, ..., 0.5.
static float KickedSpeed(float speed)
{
    double kick = double(RandomInt(10) - 5) / 10.0;
    return float(double(speed) * double(0.99f) + kick);
}

// A step that would leave 0..limit turns the speed round first.
static int64_t Bounce(int64_t position, float& speed, int64_t limit)
{
    double next = double(position) + double(speed);
    if (next < 0.0 || next > double(limit))
        speed = -speed;
    return RoundEven64(double(position) + double(speed));
}

static void MoveBlob(Blob& blob)
{
    blob.VX = KickedSpeed(blob.VX);
    blob.VY = KickedSpeed(blob.VY);
    blob.X = Bounce(blob.X, blob.VX, 256);
    blob.Y = Bounce(blob.Y, blob.VY, 176);
}

// Adds the light spot into the open Canvas pass at column x, pixel-buffer
// row y (the buffer is bottom-up, so the spot lands upside down). Only the
// red byte of what is there counts, so the alpha bytes the stamps leave
// wrong until EndDraw never matter, and all twenty stamps share one pass
// (each pass of its own would re-key the whole Canvas once more).
static void AddBlob(uint8_t* base, int pitch, int64_t x, int64_t y)
{
    for (int i = 0; i < 64; ++i) {
        uint8_t* pixel = base + (y + i) * pitch + x * 4;
        const Color* light = LightTable + i * 64;
        for (int j = 0; j < 64; ++j, pixel += 4) {
            int32_t b = ColorRed(light[j]);
            if (b == 0)
                continue;
            int32_t g = pixel[0];
            int32_t s = b + g;
            if (s > 180 && g > 0)
                s = 220;
            Color c = MakeColor(s, 0, s);
            std::memcpy(pixel, &c, 4); // little-endian: red, green, blue, then a zero fourth byte
        }
    }
}

void StampBlob(int64_t x, int64_t y)
{
    if (!BeginDraw(SpriteTarget(Canvas)))
        return;
    AddBlob(PixelBuffer(), PixelBufferPitch(), x, y);
    EndDraw();
}

void MagentaBlobScene()
{
    const bool drawing = BeginDraw(SpriteTarget(Canvas));
    if (drawing)
        FillRect(0, 0, 320, 240, 0);
    for (Blob& blob : Blobs) {
        MoveBlob(blob);
        if (drawing)
            AddBlob(PixelBuffer(), PixelBufferPitch(), blob.X, blob.Y);
    }
    if (drawing)
        EndDraw();
    BlitOpaque(BloodCellsPicture, 0, 0);
    BlitBlended(Canvas, 0, 0, 120);
}
