// Slot 17: a small turning heart wanders over the faces wallpaper, which
// later turns and pulses, diving deep into the heads and back. The heart's
// frames are cut from HeartStrip at start-up.
#include <cmath>
#include <vector>

#include "scenes/closing/closing.h"
#include "scenes/scenes.h"
#include "shell/show.h"

HeartFrameRecord HeartFrames[11];      // heart frames 0..8, broken heart 9, 10 empty
static bool HeartSceneStarted = false; // the scene's first frame has run
static int64_t HeartSceneStart = 0;    // Millis() at the scene's first frame
static int64_t HeartFrame = 0;         // frame shown, 0..8
static int64_t HeartFrameStep = 0;     // +1 or -1 through the frames
static int64_t HeartFrameTime = 0;     // Millis() of the last frame change
static int64_t HeartX = 190;           // screen x of the heart
static int64_t HeartY = 210;           // screen y of the heart
static int64_t HeartPhaseX = 0;        // SineTable index, steps by 5
static int64_t HeartPhaseY = 0;        // CosineTable index, steps by 2
static int32_t PulseIndex = 0;         // SineTable index of the pulse, 0..359
static int16_t PulseStep = 0;          // pulse's size change: 0, then 60 or -60

constexpr Color StripBackground = MakeColor(255, 0, 255);

SpriteHandle HeartFrameSprite(int index)
{
    if (index < 0 || index > 10)
        return 0;
    return HeartFrames[index].Sprite;
}

int64_t HeartFrameNow() { return HeartFrame; }

// Copies the strip's window at column left into a new width x 25 sprite.
// Magenta is skipped, so it stays the new sprite's black: transparent once
// the pass ends. The dark outline is (5, 5, 5) and stays opaque.
static void CutHeartFrame(int index, int left, int width, std::vector<Color>& scratch)
{
    HeartFrameRecord& record = HeartFrames[index];
    if (!BeginDraw(SpriteTarget(HeartStrip)))
        return;
    record.Sprite = NewSprite(width, 25);
    if (index < 9) {
        record.X = 320.0f;
        record.Y = 240.0f;
    }
    size_t n = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = left; x < left + width; ++x)
            scratch[n++] = GetPixel(x, y);
    EndDraw();
    if (!BeginDraw(SpriteTarget(record.Sprite)))
        return;
    const int w = GetSpritePixelWidth(record.Sprite);
    const int h = GetSpritePixelHeight(record.Sprite);
    n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++n)
            if (scratch[n] != StripBackground)
                PutPixel(x, y, scratch[n]);
    EndDraw();
    SetSpriteScale(record.Sprite, 2 * w, 2 * h);
}

void CutHeartFrames()
{
    std::vector<Color> scratch(826);
    for (int f = 0; f <= 8; ++f)
        CutHeartFrame(f, 30 * f, 30, scratch);
    CutHeartFrame(9, 270, 33, scratch);
}

void ReleaseHeartFrames()
{
    for (HeartFrameRecord& record : HeartFrames)
        ReleaseSprite(record.Sprite);
}

// Advances the pulse and returns the size change of this frame. The step
// is taken before it is updated, so the first pulse frame changes nothing.
static double PulseWallpaper()
{
    SetSpriteAngle(FacesWallpaper, 1.0, 1);
    PulseIndex = PulseIndex + 1;
    if (PulseIndex >= 360)
        PulseIndex = 0;
    const double change = std::fabs(double(SineTable[PulseIndex])) * PulseStep;
    PulseStep = PulseIndex <= 180 ? 60 : -60;
    return change;
}

static void MoveHeart()
{
    HeartX = RoundEven64(double(HeartX) + double(SineTable[HeartPhaseX]) * 10.0);
    HeartY = RoundEven64(double(HeartY) + double(CosineTable[HeartPhaseY]) * 5.0);
    HeartFrames[HeartFrame].X = float(HeartX);
    HeartFrames[HeartFrame].Y = float(HeartY);
    StepWanderPhases(HeartPhaseX, HeartPhaseY);
}

// 0, 1, ..., 8, 7, ..., 0: the heart turns edge-on and back.
static void TurnHeart()
{
    if (Millis() - HeartFrameTime <= 90)
        return;
    if (HeartFrame == 0)
        HeartFrameStep = 1;
    if (HeartFrame == 8)
        HeartFrameStep = -1;
    HeartFrame = HeartFrame + HeartFrameStep;
    HeartFrameTime = Millis();
}

// The wallpaper's size lives in the sprite: each frame starts from the
// display size the last one set. The centring uses the size from before the
// pulse step, so the picture is centred one frame late.
void HeartWallpaperScene()
{
    double w = GetSpriteWidth(FacesWallpaper);
    double h = GetSpriteHeight(FacesWallpaper);
    if (!HeartSceneStarted) {
        HeartFrameTime = Millis();
        HeartFrameStep = 1;
        w = w + 180.0;
        h = h + 180.0;
        HeartSceneStart = Millis();
        HeartSceneStarted = true;
    }
    const float left = float((640.0 - w) / 2.0);
    const float top = float((480.0 - h) / 2.0);
    ClearFrame(0);
    if (Millis() - HeartSceneStart > 6400) {
        const double change = PulseWallpaper();
        w = w + change;
        h = h + change;
    }
    SetSpriteScale(FacesWallpaper, RoundEven(w), RoundEven(h));
    BlitOpaque(FacesWallpaper, RoundEven(double(left)), RoundEven(double(top)));
    MoveHeart();
    if (Millis() - HeartSceneStart > 3100) {
        const HeartFrameRecord& shown = HeartFrames[HeartFrame];
        BlitBlended(shown.Sprite, RoundEven(double(shown.X)), RoundEven(double(shown.Y)));
    }
    TurnHeart();
}
