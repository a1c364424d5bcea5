// The two later fillers of the fire stage's central band: a curve of dots
// made of summed sines, and a four-wave plasma. Both draw into the Canvas pass
// the fire stage holds open, and both advance once per frame.
#include <cmath>
#include <numbers>

#include "scenes/closing/closing.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static int64_t CurveFrame = 1;   // curve's frame counter, raised before use
static bool PlasmaReady = false; // PlasmaPalette and PlasmaWave are built
static Color PlasmaPalette[257]; // colour of each plasma sum 0..256
static int32_t PlasmaWave[256];  // one cosine period, 0..64
static uint8_t PlasmaPhaseA = 0; // row wave, -4 per row, +1 per frame
static uint8_t PlasmaPhaseB = 0; // row wave, +2 per row, +4 per frame
static uint8_t PlasmaPhaseC = 0; // column wave, -1 per column, +1 per frame
static uint8_t PlasmaPhaseD = 0; // column wave, +4 per column, -4 per frame

// pi as the curve has it: the float nearest 3.1416.
constexpr float CurvePi = 3.1416f;

void DrawDotCurve()
{
    CurveFrame = CurveFrame + 1;
    const double b = float(double(CurveFrame) * double(CurvePi) / 180.0);
    for (int n = 3; n <= 359; ++n) {
        const double a = float(double(n) * double(CurvePi) / 180.0);
        const float v
            = float(20.0 * std::sin(2.0 * a + b) + 15.0 * std::sin(a + 2.0 * b) + 20.0 * std::sin(a / 2.0 + b) + 120.0);
        const float h
            = float(50.0 * std::sin(a + 2.0 * b) + 25.0 * std::sin(2.0 * a + b / 2.0) - 50.0 * std::sin(a + b) + 160.0);
        const Color colour = MakeColor(
            RoundEven(double(h) / 3.0 + 150.0), RoundEven(double(h) / 2.0 + 15.0), RoundEven(double(h) / 2.0 + 50.0));
        PutPixel(RoundEven(h), RoundEven(v), colour);
    }
}

// Later quarters overwrite the shared end entries (64, 128, 192), which
// leaves the palette's two visible jumps.
static void BuildPlasmaTables()
{
    for (int i = 0; i <= 64; ++i) {
        PlasmaPalette[i] = MakeColor(i, i, 0);
        PlasmaPalette[i + 64] = MakeColor(128, 96 - i, 0);
        PlasmaPalette[i + 128] = MakeColor(128 - i, 0, i);
        PlasmaPalette[i + 192] = MakeColor(0, i, 96 - i);
    }
    for (int i = 0; i < 256; ++i)
        PlasmaWave[i] = RoundEven(32.0 * std::cos(double(i) * std::numbers::pi / 128.0) + 32.0);
}

// The sum at (x, y) is a row part W[a] + W[b] plus a column part W[c] + W[d]
// that is the same on every row of a frame, so the column part is added up
// once and each row offsets the palette by its own part: the inner loop is
// two lookups and a store. The 8-bit phases wrap by themselves.
void DrawPlasma()
{
    if (!PlasmaReady) {
        BuildPlasmaTables();
        PlasmaReady = true;
    }
    int32_t columnSums[320];
    uint8_t c = PlasmaPhaseC;
    uint8_t d = PlasmaPhaseD;
    for (int x = 0; x < 320; ++x) {
        columnSums[x] = PlasmaWave[c] + PlasmaWave[d];
        c = uint8_t(c - 1);
        d = uint8_t(d + 4);
    }
    uint8_t a = PlasmaPhaseA;
    uint8_t b = PlasmaPhaseB;
    uint8_t* const base = PixelBuffer();
    const int64_t pitch = PixelBufferPitch();
    for (int y = 0; y < 240; ++y) {
        if (y > 50 && y < 190) {
            const Color* const palette = PlasmaPalette + PlasmaWave[a] + PlasmaWave[b];
            uint32_t* const row = CanvasRow(base, pitch, y);
            for (int x = 0; x < 320; ++x)
                row[x] = CanvasWord(palette[columnSums[x]]);
        }
        a = uint8_t(a - 4);
        b = uint8_t(b + 2);
    }
    PlasmaPhaseA = uint8_t(PlasmaPhaseA + 1);
    PlasmaPhaseB = uint8_t(PlasmaPhaseB + 4);
    PlasmaPhaseC = uint8_t(PlasmaPhaseC + 1);
    PlasmaPhaseD = uint8_t(PlasmaPhaseD - 4);
}
