// Slots 9 and 10: the white of the flash dies away, then a grey hilly land,
// the noise picture used as a height field, scrolls towards the viewer under
// a cloudy sky, with a bat crossing the top and three flashes at the end.
#include <algorithm>

#include "scenes/middle/middle.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static int FadeLevel = 255;      // intensity the white Canvas is shown with, 255..0
static int FadeStarted = 0;      // 1 from the fade's first frame on
static int64_t LastFadeStep = 0; // Millis() of the last fade step
static int NoiseScrollRow = 0;   // rows the noise picture is scrolled by, 0..299
static int32_t BatX = 640;       // bat's left edge on the screen
static int32_t BatY = 480;       // bat's top edge; below the screen until placed
static int32_t BatFrame = 0;     // wing position shown, 0..3
static int64_t LastBatStep = 0;  // Millis() of the last bat step

// The perspective depends only on the slice and the Canvas column, and a
// line's top only on the slice and the sample's red, so the arithmetic of the
// terrain is done once into these; each frame only looks them up.
static int TerrainTablesReady = 0;                 // 1 once the three tables below are filled
static int16_t TerrainRows[TerrainSlices];         // noise row v of each slice, before the scroll
static int16_t TerrainColumns[TerrainSlices][320]; // noise column u of each Canvas column
static int16_t TerrainTops[TerrainSlices][256];    // top row of the line for each red value

// a and b restart at 2.5 and 1.01 every frame, so each slice gets the same
// numbers every frame. Each float is the single nearest to its value worked
// out in double with the decimal constants as written (only a's step is a
// single constant): the line top then rounds the exact height, so a height of
// 7.5 is 7.5, not the 7.50000048 that 0.3f would give.
static void FillTerrainTables()
{
    float a = 2.5f;
    float b = 1.01f;
    for (int i = 0; i < TerrainSlices; ++i) {
        float f = float(299.0 - 299.0 / double(i + 6));
        b = float(double(b) + 0.015);
        TerrainRows[i] = int16_t(RoundEven(double(f) / double(b)));
        float s = float(double(320 - RoundEven(a)) / 300.0 / 1.5);
        for (int k = 0; k < 320; ++k)
            TerrainColumns[i][k] = int16_t(RoundEven(double(k) * double(s) / 1.5));
        for (int r = 0; r < 256; ++r) {
            float height = float(0.3 * double(r) * (0.005 * double(i) + 0.5));
            TerrainTops[i][r] = int16_t(RoundEven(double(i + 119) - double(height)));
        }
        a = a + 0.190476194f;
    }
    TerrainTablesReady = 1;
}

static void NeedTerrainTables()
{
    if (TerrainTablesReady == 0)
        FillTerrainTables();
}

int32_t TerrainSourceRow(int slice)
{
    NeedTerrainTables();
    return TerrainRows[slice];
}

int32_t TerrainSourceColumn(int slice, int column)
{
    NeedTerrainTables();
    return TerrainColumns[slice][column];
}

int32_t TerrainLineTop(int slice, int red)
{
    NeedTerrainTables();
    return TerrainTops[slice][red];
}

int32_t BatLeft() { return BatX; }
int32_t BatTop() { return BatY; }
int32_t BatFrameIndex() { return BatFrame; }

void WhiteFadeScene()
{
    ClearFrame(0);
    if (FadeStarted == 0) {
        LastFadeStep = Millis();
        FadeStarted = 1;
    }
    if (Millis() - LastFadeStep > 25) {
        FadeLevel = FadeLevel >= 20 ? FadeLevel - 20 : 0;
        LastFadeStep = Millis();
    }
    BlitBlended(Canvas, 0, 0, FadeLevel);
}

// Slice i's line in column k runs from its top down over i + 100 rows; a
// nearer slice is drawn over a farther one. Every such line reaches at least
// row 179 + 1.6 i, below where slice i + 1 can start (row 120 + i), so the
// lines of the slices nearer than i cover one unbroken run of a column from
// `covered` down to the bottom. Walking from the nearest slice back, a farther
// line therefore shows only from its top to just above that run: drawing just
// that part gives the same Canvas as drawing every line whole from the
// farthest forward, with about 7000 short lines instead of 48000 long ones.
// Each slice first lists the columns where its line shows, without a branch
// (whether a line shows is close to a coin toss, so a jump there is mostly
// mispredicted), then draws just those. A short line is one word stepped up
// the bottom-up buffer by its pitch, stored as a plain segment would store it
// (never black, so opaque).
static void DrawTerrain(int scroll, uint8_t* base, int pitch)
{
    int16_t covered[320];
    for (int16_t& row : covered)
        row = 240;
    int16_t shown[320];
    const int step = pitch / 4;
    for (int i = TerrainSlices - 1; i >= 0; --i) {
        const Color* noiseRow = NoisePixels + (TerrainRows[i] + scroll) % 300 * 300;
        const int16_t* columns = TerrainColumns[i];
        const int16_t* tops = TerrainTops[i];
        int count = 0;
        for (int k = 0; k < 320; ++k) {
            shown[count] = int16_t(k);
            count += tops[ColorRed(noiseRow[columns[k]])] < covered[k]; // a black sample has height 0
        }
        for (int n = 0; n < count; ++n) {
            const int k = shown[n];
            Color p = noiseRow[columns[k]];
            const int32_t y = std::max<int32_t>(tops[ColorRed(p)], 0);
            if (ColorRed(p) == 0)
                p = MakeColor(1, 1, 1); // never pure black, so never see-through
            const uint32_t word = (p & 0xffffff) | 0xff000000u;
            uint32_t* pixel = reinterpret_cast<uint32_t*>(base + (240 - covered[k]) * pitch) + k;
            for (int rows = covered[k] - y; rows > 0; --rows, pixel += step)
                *pixel = word;
            covered[k] = int16_t(std::min<int32_t>(y, covered[k]));
        }
    }
}

// Timed events of the frame, on the show clock; skipped with the Canvas.
static void TerrainEvents()
{
    int64_t t = Millis() - ShowStart;
    if (58000 < t && t < 58100) {
        BatX = 640;
        BatY = 40;
        LastBatStep = Millis();
    }
    if ((66290 < t && t < 66390) || (66730 < t && t < 66830) || (67200 < t && t < 67400))
        WhiteFlashScene();
}

void TerrainFlightScene()
{
    NeedTerrainTables();
    int scroll = NoiseScrollRow;
    NoiseScrollRow = (NoiseScrollRow + 1) % 300;
    BlitOpaque(CloudsPicture, 0, 0);
    if (BeginDraw(SpriteTarget(Canvas))) {
        FillRect(0, 0, 320, 240, 0);
        DrawTerrain(scroll, PixelBuffer(), PixelBufferPitch());
        EndDraw();
        TerrainEvents();
    }
    BlitBlended(Canvas, 0, 0);
    BlitBlended(BatFrames[BatFrame], BatX, BatY);
    if (Millis() - LastBatStep > 100) {
        BatFrame = BatFrame + 1;
        BatX = BatX - 10;
        if (BatFrame == 4)
            BatFrame = 0;
        LastBatStep = Millis();
    }
}
