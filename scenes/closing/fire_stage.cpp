// Slot 14: a stage between two mirrored fire bands. A light spot leaves a
// ringed trail through the middle band, the dot curve and the plasma take the
// band over later, and at the end the stage slides down to the ghoul portrait.
#include <array>
#include <cstring>

#include "scenes/closing/closing.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static bool StageCleared = false; // the first frame has blackened the whole Canvas
static int64_t SpotX = 15;        // light spot's column, Canvas pixels
static int64_t SpotY = 86;        // light spot's row, pixel-buffer rows (bottom-up)
static int64_t SpotMode = 0;      // spot colour: 0 yellow, 1 magenta
static bool SpotStopped = false;  // once true the spot is no longer stamped
static int64_t SpotPhaseX = 0;    // SineTable index for the swing, steps by 5
static int64_t SpotPhaseY = 0;    // CosineTable index for the bob, steps by 2
static float SlideY = 0.0f;       // screen row of the Canvas's top edge in the slide

constexpr Color Magenta = MakeColor(255, 0, 255);
constexpr Color Blue = MakeColor(0, 0, 255);

// A fire channel from the sum of its four source values: the average rounded
// down, put out below 30 except for exactly 15, which glows on. One lookup
// per channel instead of a division and two tests.
static constexpr std::array<uint8_t, 4 * 255 + 1> FireCutoff = [] {
    std::array<uint8_t, 4 * 255 + 1> table {};
    for (int sum = 0; sum <= 4 * 255; ++sum) {
        int c = sum / 4;
        if (c > 15 && c < 30)
            c = 0;
        if (c < 15)
            c = 0;
        table[sum] = uint8_t(c);
    }
    return table;
}();

float FireSlideY() { return SlideY; }

static void ClearBand() { FillRect(0, 50, 320, 140, 0); }

// What the central band shows follows the show clock, so a Space skip moves
// these windows with the timeline.
static void UpdateBand(int64_t t)
{
    if (t > 104100 && t < 104200) {
        ClearBand();
        SpotMode = 1;
    }
    if (t > 110700 && t < 117300) {
        ClearBand();
        SpotStopped = true;
        DrawDotCurve();
    }
    if (t > 117300) {
        ClearBand();
        DrawPlasma();
    }
}

// Odd columns dark red or black, even ones bright or dull yellow, on the
// bottom row and the same on the top row. Columns 0 and 319 stay unfed.
static void FeedEmbers(uint8_t* base, int64_t pitch)
{
    uint32_t* const bottom = CanvasRow(base, pitch, 239);
    uint32_t* const top = CanvasRow(base, pitch, 0);
    for (int i = 1; i <= 317; i += 2) {
        const int32_t r = RandomInt(1);
        const int32_t s = RandomInt(10);
        const int32_t red = r == 1 ? 125 : 0;
        const int32_t yellow = s > 5 ? 255 : 50;
        const uint32_t ember = CanvasWord(MakeColor(red, 0, 0));
        const uint32_t flame = CanvasWord(MakeColor(yellow, yellow, 0));
        bottom[i] = top[i] = ember;
        bottom[i + 1] = top[i + 1] = flame;
    }
}

// Bottom row up, each row left to right: a pixel averages the three below it
// (already updated this frame) with itself (as the last frame left it). The
// top band is only ever written, as the mirror row 239 - y. Red and blue are
// summed together in the two halves of one word (four bytes sum to at most
// 1020, so neither half carries into the other), green apart.
static void SpreadFire(uint8_t* base, int64_t pitch)
{
    for (int j = 2; j <= 49; ++j) {
        uint32_t* const here = CanvasRow(base, pitch, 240 - j);
        const uint32_t* const below = CanvasRow(base, pitch, 241 - j);
        uint32_t* const mirror = CanvasRow(base, pitch, j - 1);
        for (int k = 1; k <= 318; ++k) {
            const uint32_t a = below[k], b = below[k - 1], c = here[k], d = below[k + 1];
            const uint32_t redBlue = (a & 0xff00ff) + (b & 0xff00ff) + (c & 0xff00ff) + (d & 0xff00ff);
            const uint32_t green = (a >> 8 & 0xff) + (b >> 8 & 0xff) + (c >> 8 & 0xff) + (d >> 8 & 0xff);
            const Color fire = MakeColor(FireCutoff[redBlue & 0xffff], FireCutoff[green], FireCutoff[redBlue >> 16]);
            const uint32_t word = CanvasWord(fire);
            here[k] = word;
            mirror[k] = word;
        }
    }
}

void DrawFireRules()
{
    SetBackColor(Magenta);
    SetPenColor(Blue);
    SetDrawMode(64);
    SetLinearGradient(0, 1, 320, 1);
    DrawSegment(0, 50, 320, 1);
    SetBackColor(Blue);
    SetPenColor(Magenta);
    SetLinearGradient(0, 1, 320, 1);
    DrawSegment(0, 190, 320, 1);
}

// The whole sum is rounded, so a table value of exactly +-0.5 moves an odd
// SpotY and leaves an even one.
static void MoveSpot()
{
    SpotX = RoundEven64(double(SpotX) + double(SineTable[SpotPhaseX]) * 10.0);
    SpotY = RoundEven64(double(SpotY) + double(CosineTable[SpotPhaseY]));
}

// The portrait and the stage are both placed from this frame's SlideY and
// only then is it stepped, so the portrait's lower edge meets the stage's
// upper edge in every frame: (-480, 0), (-478, 2), (-475, 5), ... Stepping
// between the two blits would leave two or three rows of the last frame
// showing between them.
static void BlitStageAndSlide(int64_t t)
{
    if (t > 124000)
        BlitOpaque(GhoulPortrait, 0, RoundEven(double(SlideY - 480.0f)));
    BlitOpaque(Canvas, 0, RoundEven(double(SlideY)));
    if (t > 124000 && SlideY < 480.0f)
        SlideY = SlideY + 2.5f;
}

// Adds the brush's brightness to the red already there, unclamped: MakeColor
// does not mask, so a sum past 255 carries into the next byte and the trail
// wraps to dark and brightens again (rings). The buffer word is little-endian
// red first, the layout of a Color, so it is written whole. EndDraw then
// rederives the alpha bytes the carry may have touched. Only the red byte of
// what is there is read, so the spot goes into the fire's own pass before its
// EndDraw: no second pass re-keys the whole Canvas.
static void AddLightSpot(uint8_t* base, int64_t pitch, int64_t x, int64_t y, int64_t mode)
{
    if (mode != 0 && mode != 1)
        return;
    const int32_t greenOn = mode == 0 ? 1 : 0;
    const int32_t blueOn = mode == 1 ? 1 : 0;
    const Color* brush = LightTable;
    for (int64_t i = 0; i < 64; ++i) {
        uint8_t* p = base + (y + i) * pitch + x * 4;
        for (int k = 0; k < 64; ++k, ++brush, p += 4) {
            const int32_t light = ColorRed(*brush);
            if (light == 0)
                continue;
            const int32_t m = p[0] + light;
            const Color word = MakeColor(m, m * greenOn, m * blueOn);
            std::memcpy(p, &word, 4);
        }
    }
}

void StampLightSpot(int64_t x, int64_t y, int64_t mode)
{
    if (!BeginDraw(SpriteTarget(Canvas)))
        return;
    AddLightSpot(PixelBuffer(), PixelBufferPitch(), x, y, mode);
    EndDraw();
}

void FireStageScene()
{
    const int64_t t = Millis() - ShowStart;
    if (BeginDraw(SpriteTarget(Canvas))) {
        SetDrawMode(0);
        if (!StageCleared) {
            FillRect(0, 0, 320, 240, 0);
            StageCleared = true;
        }
        UpdateBand(t);
        FeedEmbers(PixelBuffer(), PixelBufferPitch());
        SpreadFire(PixelBuffer(), PixelBufferPitch());
        DrawFireRules();
        MoveSpot();
        if (!SpotStopped)
            AddLightSpot(PixelBuffer(), PixelBufferPitch(), SpotX, SpotY, SpotMode);
        EndDraw();
        StepWanderPhases(SpotPhaseX, SpotPhaseY);
    }
    BlitStageAndSlide(t);
}
