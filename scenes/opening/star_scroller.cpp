// Slot 7, the old-school section: a starfield between two gradient lines and
// a chrome text scroller, joined by bouncing raster bars and a chain of skulls
// circling an ellipse. Everything moves a fixed step per frame; the events
// are placed on the show clock.
#include <cmath>

#include "scenes/opening/opening.h"
#include "scenes/scenes.h"
#include "shell/show.h"

// Written in upper case by the text writer; read by the tests as well.
const char ScrollerText[] = "a funny oldschool font,a funny oldschool music(thanks Vostrand) and a oldschoold demo";

Star StarField[501] = {};              // built by BuildStarField, moved only here
int32_t ScrollX = 640;                 // screen x of the scroller's first character
static float SkullHeadX = 286.0f;      // the leading skull's top-left corner
static float SkullHeadY = 112.0f;      // likewise
static int32_t SkullAngle = 0;         // heading of the leader's next step, degrees
SkullSpot SkullTrail[11] = {};         // 0 the leader's drawing position, then the followers
int32_t SkullCount = 1;                // skulls drawn, leader included, at most 10
static int32_t SkullSpawnOffset = 400; // moves the window of the next follower
static int32_t SavedSkullX = 0;        // snapshot of the leader, rounded
static int32_t SavedSkullY = 0;        // likewise
static int32_t SavedSkullAngle = 0;    // snapshot of SkullAngle

namespace {

constexpr Color Magenta = MakeColor(255, 0, 255);
constexpr Color Blue = MakeColor(0, 0, 255);

void MoveAndPlotStars()
{
    for (Star& star : StarField) {
        star.X = star.X - star.Speed;
        if (star.X < 0.0f)
            star.X = 319.0f;
        const int32_t b = star.Brightness;
        PutPixel(RoundEven(star.X), RoundEven(star.Y), MakeColor(b, b, b));
    }
}

// A horizontal rule across a canvas row, shading from `from` at the left
// edge to `to` at the right.
void GradientRule(int row, Color from, Color to)
{
    SetBackColor(from);
    SetPenColor(to);
    SetDrawMode(64);
    SetLinearGradient(0, 1, 320, 1);
    DrawSegment(0, row, 320, 1);
}

void DrawStarCanvas()
{
    if (!BeginDraw(SpriteTarget(Canvas)))
        return; // the stars stand still this frame
    FillRect(0, 0, 320, 240, 0);
    MoveAndPlotStars();
    GradientRule(50, Magenta, Blue);
    GradientRule(190, Blue, Magenta);
    EndDraw();
}

void DrawRasterBars()
{
    for (MovingSprite& bar : RasterBars) // later bars cover earlier ones
    {
        BlitOpaque(bar.Sprite, RoundEven(bar.X), RoundEven(bar.Y));
        if (bar.Y >= 100 - GetSpriteHeight(bar.Sprite))
            bar.Speed = -bar.Speed;
        if (bar.Y <= 0.0f)
            bar.Speed = std::fabs(bar.Speed);
        bar.Y = float(bar.Y + bar.Speed * 0.11);
    }
}

void DrawSkull(const SkullSpot& spot) { BlitBlended(SkullPicture, RoundEven(spot.X), RoundEven(spot.Y), 255); }

// One step along the ellipse: 5 across and 1.5 down per unit of heading.
void StepSkull(float& x, float& y, int32_t angle)
{
    x = float(x + 5.0 * CosineTable[angle]);
    y = float(y + 1.5 * SineTable[angle]);
}

void SetFollower(int index) { SkullTrail[index] = { float(SavedSkullX), float(SavedSkullY), SavedSkullAngle }; }

// The leader steps, then every skull is drawn, the followers first, each
// follower stepping after it is drawn.
void MoveAndDrawSkulls()
{
    StepSkull(SkullHeadX, SkullHeadY, SkullAngle);
    SkullTrail[0].X = SkullHeadX;
    SkullTrail[0].Y = SkullHeadY;
    for (int n = SkullCount - 1; n >= 1; --n) {
        SkullSpot& follower = SkullTrail[n];
        DrawSkull(follower);
        StepSkull(follower.X, follower.Y, follower.Angle);
        follower.Angle = (follower.Angle + 1) % 360;
    }
    DrawSkull(SkullTrail[0]); // the leader on top of all followers
}

// The first follower with the third flash, one more per spawn window, and
// the snapshot they all start from.
void SkullEvents(int64_t e)
{
    if (e > 47300 && e < 47400) {
        WhiteFlashScene();
        SkullCount = 2;
        SetFollower(1);
    }
    if (e > SkullSpawnOffset + 47300 && e < SkullSpawnOffset + 47900) {
        if (SkullSpawnOffset > 3200)
            SkullSpawnOffset = 1300; // the window moves into the past: spawning is over
        else {
            SkullSpawnOffset += 400;
            if (SkullCount < 10)
                ++SkullCount;
            SetFollower(SkullCount - 1);
        }
    }
    if (e > 46900 && e < 47000) {
        SavedSkullX = RoundEven(SkullHeadX);
        SavedSkullY = RoundEven(SkullHeadY);
        SavedSkullAngle = SkullAngle;
    }
}

void SkullChain(int64_t e)
{
    MoveAndDrawSkulls();
    SkullEvents(e);
    SkullAngle = (SkullAngle + 1) % 360;
}

} // namespace

void BuildStarField()
{
    for (Star& star : StarField) // the draws in this order, star by star
    {
        star.X = float(RandomInt(319));
        star.Y = float(RandomBetween(189, 50));
        const int32_t b = RandomInt(245) + 10;
        star.Brightness = b;
        star.Speed = float(b) / 50.0f;
    }
}

void StarScrollerScene()
{
    DrawStarCanvas();
    BlitOpaque(Canvas, 0, 0);
    const int64_t e = Millis() - ShowStart;
    if (e > 34100)
        DrawRasterBars();
    DrawBitmapText(1, ScrollX, 400, ScrollerText);
    if (e > 34100 && e < 34200)
        WhiteFlashScene();
    if (e > 40700 && e < 40800)
        WhiteFlashScene();
    if (e > 40800)
        SkullChain(e);
    ScrollX -= 4;
}
