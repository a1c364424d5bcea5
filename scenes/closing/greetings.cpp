// Slot 15: the greetings scroll up the left side over the ghoul portrait while
// blood drips from its mouth into a puddle, then the logo's second word spins
// away to a speck. Everything is drawn straight onto the screen frame.
#include "scenes/closing/closing.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static GreetLine GreetLines[20];    // the scroll, filled on the first frame
static bool GreetingsReady = false; // GreetLines has been filled
static int64_t GreetLineCount = 1;  // lines in the scroll so far, 1..20
static float DropY = 192.0f;        // screen y of the drop's top edge
static float DropSpeed = 0.1f;      // screen pixels the drop falls next frame
static int64_t LastFallTime = 0;    // Millis() of the last frame the drop still fell (or idled)
static int64_t DropStartTime = 0;   // Millis() the current drop was released

constexpr float DropX = 460.0f;    // the drop's fixed screen column
constexpr float LineStep = -0.63f; // a line's rise per frame
constexpr float DropGrowth = 1.1f; // the drop's speed factor per frame

// Heading, rule, a two-line gap, then the sixteen greeted crews (invented).
static const char* const GreetTexts[20] = {
    "GREETS",
    "------",
    "",
    "",
    "ASHWEIR",
    "MOTHWICK",
    "GRUEL.BOX",
    "VELLUM 9",
    "SALLOWFEN",
    "THE MIREKIN",
    "BONELATCH",
    "DUSKHOLLER",
    "NOX KETTLE",
    "WORMSTILE",
    "GLOAMRIDGE",
    "PALE LANTERN",
    "CINDERMOOT",
    "HUSK.AND.CO",
    "RUSTWREN",
    "QUAGWRIT",
};

const GreetLine& GreetLineAt(int index) { return GreetLines[index]; }

int64_t GreetLineCountNow() { return GreetLineCount; }

float GreetDropY() { return DropY; }

// The windows are open at both ends: a frame landing on 100, 150, 200 or
// 250 ms exactly shows no splash frame.
SpriteHandle SplashSpriteFor(int64_t dt)
{
    if (dt > 50 && dt < 100)
        return SplashFrame1;
    if (dt > 100 && dt < 150)
        return SplashFrame2;
    if (dt > 150 && dt < 200)
        return SplashFrame3;
    if (dt > 200 && dt < 250)
        return SplashFrame4;
    if (dt > 250)
        return BloodPuddle;
    return 0;
}

static void FillGreetLines()
{
    for (int i = 0; i < 20; ++i)
        GreetLines[i] = GreetLine { 20.0f, 480.0f, GreetTexts[i] };
}

static void BlitOnBottomEdge(SpriteHandle s, int x) { BlitBlended(s, x, 480 - GetSpriteHeight(s)); }

// The drop is drawn before it moves, so the landing frame still shows it at
// its last place on screen, together with the splashing puddle. Splash and
// release times are in milliseconds; the fall itself is per frame. The speed
// also grows in the release frame, so later drops start at 0.11, not 0.1.
static void Drip()
{
    BlitBlended(BloodDrop, RoundEven(double(DropX)), RoundEven(double(DropY)));
    DropY = DropY + DropSpeed;
    if (DropY > 480.0f) {
        const int64_t dt = Millis() - LastFallTime;
        BlitOnBottomEdge(PuddleSplash, 440);
        const SpriteHandle splash = SplashSpriteFor(dt);
        if (splash == BloodPuddle)
            BlitOnBottomEdge(BloodPuddle, 440);
        else if (splash != 0)
            BlitOnBottomEdge(splash, 396);
        if (Millis() - DropStartTime > 1650) {
            DropY = 192.0f;
            DropSpeed = 0.1f;
            LastFallTime = DropStartTime = Millis();
        }
    } else {
        LastFallTime = Millis();
    }
    DropSpeed = DropSpeed * DropGrowth;
}

// The bound is read afresh each pass, so a line added here is drawn and
// moved in the same frame. A line stops once wholly above the screen.
static void ScrollGreetings()
{
    for (int64_t i = 0; i < GreetLineCount; ++i) {
        const int32_t h0 = GetSpriteHeight(NeonGlyphs[0]);
        GreetLine& line = GreetLines[i];
        DrawBitmapText(2, RoundEven(double(line.X)), RoundEven(double(line.Y)), line.Text);
        if (line.Y > float(-h0))
            line.Y = line.Y + LineStep;
        if (float(480 - h0) > GreetLines[GreetLineCount - 1].Y && GreetLineCount < 20)
            GreetLineCount = GreetLineCount + 1;
    }
}

static void BlitLogoCentred()
{
    BlitBlended(LogoWordB, (640 - GetSpriteWidth(LogoWordB)) / 2, (480 - GetSpriteHeight(LogoWordB)) / 2);
}

// Shrinking by 1.2 rounds a 2 x 2 (or 3) size back to 2, so the logo ends as
// a spinning speck rather than vanishing.
static void SpinLogo(int64_t t)
{
    if (t > 162000 && t < 162700)
        BlitLogoCentred();
    if (t > 162700 && t < 163500) {
        const double w = GetSpriteWidth(LogoWordB);
        const double h = GetSpriteHeight(LogoWordB);
        SetSpriteScale(LogoWordB, RoundEven(w / 1.2), RoundEven(h / 1.2));
        SetSpriteAngle(LogoWordB, 5.0, 1);
        BlitLogoCentred();
    }
}

void GreetingsScene()
{
    const int64_t t = Millis() - ShowStart;
    if (!GreetingsReady) {
        FillGreetLines();
        GreetingsReady = true;
        LastFallTime = DropStartTime = Millis();
    }
    BlitOpaque(GhoulPortrait, 0, 0);
    BlitOnBottomEdge(BloodPuddle, 440);
    if (t > 128000 && t < 162000)
        Drip();
    else
        LastFallTime = DropStartTime = Millis();
    ScrollGreetings();
    SpinLogo(t);
}
