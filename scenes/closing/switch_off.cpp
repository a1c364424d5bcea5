// Slots 21 and 22: an old television switched off (a line closing in on the
// centre, then a shrinking streak and a dot), then, after a long black, the
// horror sound and a bloody hand print fading out.
#include "scenes/closing/closing.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static bool SwitchOffStarted = false; // the switch-off's first frame has run
static int64_t LineInset = 0;         // how far each end of the line has moved in
static int64_t StreakHalf = 25;       // half height of the streak's middle columns
static int64_t StreakTaper = 0;       // how much shorter the outer columns are (5 once started)
static int64_t StreakTime = 0;        // Millis() of the first frame, then of each streak step
static bool FinalStarted = false;     // the hand scene's first frame has run
static int64_t FinalStart = 0;        // Millis() at the hand scene's first frame
static bool HorrorStarted = false;    // Horror has been started
static int64_t HandFadeTime = 0;      // Millis() of the first frame, then of each fade step
static int64_t HandLevel = 255;       // intensity of the hand, 255 down to 0

constexpr Color White = MakeColor(255, 255, 255);

// Two pixels thick, each half from its end to the centre column.
static void DrawClosingLine()
{
    const int inset = int(LineInset);
    DrawSegmentTo(inset, 240, 320, 240, White);
    DrawSegmentTo(inset, 241, 320, 241, White);
    DrawSegmentTo(320, 240, 640 - inset, 240, White);
    DrawSegmentTo(320, 241, 640 - inset, 241, White);
    LineInset = LineInset + 20;
}

// A spindle six columns wide: the middle two reach h from row 240, the outer
// four h - t. Once h has run out it is held at 0 with no taper, which leaves
// a one-row dot for the rest of the slot.
static void DrawStreak()
{
    if (StreakHalf <= 0) {
        StreakTaper = 0;
        StreakHalf = 0;
    }
    StreakTime = Millis();
    const int h = int(StreakHalf);
    const int t = int(StreakTaper);
    static constexpr int Middle[2] = { 320, 321 };
    static constexpr int Outer[4] = { 319, 318, 322, 323 };
    for (int x : Middle)
        DrawSegmentTo(x, 240, x, 240 + h, White);
    for (int x : Outer)
        DrawSegmentTo(x, 240, x, 240 + h - t, White);
    for (int x : Middle)
        DrawSegmentTo(x, 240, x, 240 - h, White);
    for (int x : Outer)
        DrawSegmentTo(x, 240, x, 240 - h + t, White);
    StreakHalf = StreakHalf - 5;
}

void SwitchOffScene()
{
    if (!SwitchOffStarted) {
        HaltSound(Music);
        StartSound(TurnOffTV);
        StreakTime = Millis();
        StreakTaper = 5;
        SwitchOffStarted = true;
    }
    ClearFrame(0);
    if (!BeginDraw(FrameTarget()))
        return;
    if (LineInset < 320)
        DrawClosingLine();
    else if (Millis() - StreakTime > 20)
        DrawStreak();
    EndDraw();
}

// The hand is timed from this scene's own first frame, not the show clock.
void BloodyHandScene()
{
    if (!FinalStarted) {
        FinalStart = Millis();
        FinalStarted = true;
        SetVolume(Horror, 100);
        HandFadeTime = Millis();
    }
    ClearFrame(0);
    const int64_t e = Millis() - FinalStart;
    if (e > 3500 && !HorrorStarted) {
        StartSound(Horror);
        HorrorStarted = true;
    }
    if (e <= 3600)
        return;
    if (Millis() - HandFadeTime > 25) {
        HandLevel = HandLevel < 5 ? 0 : HandLevel - 5;
        HandFadeTime = Millis();
    }
    BlitBlended(
        BloodyHand, (640 - GetSpriteWidth(BloodyHand)) / 2, (480 - GetSpriteHeight(BloodyHand)) / 2, int(HandLevel));
}
