// The flesh tunnel of slot 11: every Canvas pixel looks up its angle and depth
// in tables built at start-up, adds two shifts that creep on row by row, and
// takes that texel of the flesh picture. Blood cells and the tile blackout
// run inside this scene.
#include <cmath>
#include <cstring>
#include <numbers>

#include "scenes/middle/middle.h"
#include "scenes/scenes.h"
#include "shell/show.h"

int32_t AngleTable[TunnelPixels]; // per Canvas pixel, 256ths of a turn, 0 straight below the centre
int32_t DepthTable[TunnelPixels]; // per Canvas pixel, 5000 / distance; 0 at the centre itself
static float TunnelU = 0.0f;      // shift added to the angle; grows by 0.002 per row drawn
static float TunnelV = 0.0f;      // shift added to the depth; grows by 0.008 per row drawn

float TunnelShiftU() { return TunnelU; }
float TunnelShiftV() { return TunnelV; }

void BuildTunnelTables()
{
    for (int row = 0; row < 240; ++row) {
        for (int column = 0; column < 320; ++column) {
            int dx = column - 160;
            int dy = row - 120;
            if (dx == 0 && dy == 0)
                continue;
            int e = row * 320 + column;
            double theta = ATan2(dy, dx); // atan2(dx, dy): 0 below, pi / 2 to the right
            AngleTable[e] = RoundEven(theta * 256.0 / 2.0 / std::numbers::pi);
            DepthTable[e] = RoundEven(5000.0 / std::sqrt(double(dx * dx + dy * dy)));
        }
    }
}

// A whole table entry plus a row's shift, rounded half to even, then cut to
// eight bits: (entry + Offset) & Mask. Only a shift ending in exactly .5 needs
// the entry's parity, and clearing bit 0 after adding one picks the even side.
struct RowShift
{
    int32_t Offset;
    int32_t Mask;
};

static RowShift SplitShift(float shift)
{
    double whole = std::floor(double(shift));
    double fraction = double(shift) - whole;
    int32_t base = int32_t(whole);
    if (fraction < 0.5)
        return { base, 255 };
    if (fraction > 0.5)
        return { base + 1, 255 };
    return { base + 1, 254 };
}

// The open Canvas pass: one row at a time into a scratch row, then copied to
// its place in the bottom-up buffer. The inner loop is two table reads, two
// adds, two masks and a texel read.
static void DrawTunnel(uint8_t* pixels, int pitch)
{
    uint32_t row[320];
    for (int y = 0; y < 240; ++y) {
        RowShift u = SplitShift(TunnelU);
        RowShift v = SplitShift(TunnelV);
        const int32_t* angle = AngleTable + y * 320;
        const int32_t* depth = DepthTable + y * 320;
        for (int x = 0; x < 320; ++x) {
            uint32_t column = uint32_t(angle[x] + u.Offset) & uint32_t(u.Mask);
            uint32_t texelRow = uint32_t(depth[x] + v.Offset) & uint32_t(v.Mask);
            row[x] = FleshPixels[texelRow << 8 | column];
        }
        std::memcpy(pixels + (239 - y) * pitch, row, sizeof row);
        TunnelU = float(double(TunnelU) + 0.002); // the float nearest to the sum
        TunnelV = float(double(TunnelV) + 0.008);
    }
}

void FleshTunnelScene()
{
    int64_t t = Millis() - ShowStart;
    if (BeginDraw(SpriteTarget(Canvas))) {
        DrawTunnel(PixelBuffer(), PixelBufferPitch());
        EndDraw();
    }
    BlitOpaque(Canvas, 0, 0);
    ZoomBloodCells(t);
    if (t > 77000)
        TileBlackout();
}
