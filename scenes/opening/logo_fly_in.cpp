// Slot 5: the two words of the title shrink in over the slabs, one after the
// other, each from thirty times its resting size, then snap to rest.
#include "scenes/opening/opening.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static int32_t LogoStarted = 0; // 1 from the scene's first frame on
static int64_t LogoStart = 0;   // Millis() of the scene's first frame
float LogoZoom = 30.0f;         // zoom of the word that is flying in; steps once per frame

namespace {

// A word's resting size and place, and the terms that centre its fly-in.
struct LogoWord
{
    int32_t RestW, RestH; // twice the picture's own size
    int32_t RestX, RestY; // resting top-left on the frame
    int32_t XTerm, YTerm; // added to the half-difference from the 320 x 240 centre
};
constexpr LogoWord WordA = { 374, 98, 134, 78, 67, -4 };
constexpr LogoWord WordB = { 256, 106, 180, 310, 90, 258 };

// One frame of a word flying in: sized from the zoom before this frame's step.
void FlyIn(SpriteHandle sprite, const LogoWord& word)
{
    const FlyInRect r = LogoFlyInRect(word.RestW, word.RestH, word.XTerm, word.YTerm, LogoZoom);
    SetSpriteScale(sprite, r.W, r.H);
    LogoZoom = float(double(LogoZoom) - 1.05);
    BlitBlended(sprite, r.X, r.Y, 255);
}

void AtRest(SpriteHandle sprite, const LogoWord& word)
{
    SetSpriteScale(sprite, word.RestW, word.RestH);
    BlitBlended(sprite, word.RestX, word.RestY, 255);
}

} // namespace

FlyInRect LogoFlyInRect(int restW, int restH, int xTerm, int yTerm, float zoom)
{
    const int32_t w = RoundEven(restW * double(zoom));
    const int32_t h = RoundEven(restH * double(zoom));
    // C++ integer division truncates towards zero, as the centring needs:
    // (320 - 617) / 2 is -148, not -149.
    return { xTerm + (320 - w) / 2, yTerm + (240 - h) / 2, w, h };
}

void LogoFlyInScene()
{
    if (LogoStarted == 0) {
        LogoStart = Millis();
        LogoStarted = 1;
    }
    const int64_t e = Millis() - LogoStart;
    BlitOpaque(SlabsPicture, 0, 0);

    if (e > 300 && e < 800)
        FlyIn(LogoWordA, WordA);
    if (e > 800)
        AtRest(LogoWordA, WordA);
    if (e > 800 && e < 2000)
        LogoZoom = 30.0f;
    if (e > 2000 && e < 2500)
        FlyIn(LogoWordB, WordB);
    if (e > 2500)
        AtRest(LogoWordB, WordB);
}
