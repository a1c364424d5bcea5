// Micro-benchmarks of the paths every frame leans on: the doubled Canvas
// blit, a huge scaled blit that is mostly off screen, a rotated blit, the
// one-pixel-wide lines of the terrain, and a full mixer buffer.
#include <benchmark/benchmark.h>

#include "platform/device/headless.h"
#include "platform/draw/compositor.h"
#include "platform/sound/mixer.h"
#include "shell/show.h"

// Runs the start-up and paints the canvas on the first call only. Later calls return the same
// sprite, so pixels, scale and angle left by one benchmark carry over to the next.
static SpriteHandle Boot()
{
    static SpriteHandle canvas = 0;
    if (!canvas) {
        StartSprites();
        StartAudio();
        canvas = NewSprite(320, 240);
        // Doubles each side, so one canvas pixel covers 2 x 2 on screen.
        SetSpriteScale(canvas, 640, 480);
        if (BeginDraw(SpriteTarget(canvas))) {
            for (int y = 0; y < 240; y++)
                for (int x = 0; x < 320; x++)
                    PutPixel(x, y, MakeColor(x, y, x ^ y));
            EndDraw();
        }
    }
    return canvas;
}

static void CanvasOpaque(benchmark::State& state)
{
    SpriteHandle s = Boot();
    for (auto _ : state)
        BlitOpaque(s, 0, 0);
}
BENCHMARK(CanvasOpaque);

static void CanvasBlendedHalf(benchmark::State& state)
{
    SpriteHandle s = Boot();
    for (auto _ : state)
        BlitBlended(s, 0, 0, 128);
}
BENCHMARK(CanvasBlendedHalf);

static void HugeZoomMostlyOffScreen(benchmark::State& state)
{
    SpriteHandle s = NewSprite(187, 49);
    // Sixty times each side: 187 x 60 = 11220 and 49 x 60 = 2940. The negative offsets below put
    // the top-left corner far outside the screen.
    SetSpriteScale(s, 11220, 2940);
    for (auto _ : state)
        BlitBlended(s, -5383, -1354);
    ReleaseSprite(s);
}
BENCHMARK(HugeZoomMostlyOffScreen);

static void RotatedWallpaper(benchmark::State& state)
{
    SpriteHandle s = Boot();
    int angle = 0;
    for (auto _ : state) {
        SetSpriteAngle(s, angle++, 0);
        BlitOpaque(s, 0, 0);
    }
    // The canvas is shared, so the turn must not outlast this benchmark.
    SetSpriteAngle(s, 0, 0);
}
BENCHMARK(RotatedWallpaper);

static void TerrainColumns(benchmark::State& state)
{
    SpriteHandle s = Boot();
    for (auto _ : state) {
        if (BeginDraw(SpriteTarget(s))) {
            // Tops step from 120 at x = 0 to 159 at x = 39, then start again at 120.
            for (int x = 0; x < 320; x++)
                DrawSegmentTo(x, 120 + x % 40, x, 239, MakeColor(x, 80, 40));
            EndDraw();
        }
    }
}
BENCHMARK(TerrainColumns);

static void MixOneBuffer(benchmark::State& state)
{
    // Called for its start of the audio; the sprite is not needed.
    Boot();
    // Two samples per stereo frame: 512 frames fill all 1024.
    static int16_t out[1024];
    for (auto _ : state)
        MixAudio(out, 512);
}
BENCHMARK(MixOneBuffer);

BENCHMARK_MAIN();
