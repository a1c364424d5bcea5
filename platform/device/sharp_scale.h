// Sharp scaling on the CPU, for displays without a GPU: the frame is scaled
// by the smallest whole multiple at or above the shown size with nearest
// sampling, then one bilinear step down to the exact size, as a GPU samples a
// texture with linear filtering. No SDL: the desktop device hands it a
// window surface's pixels.
#pragma once
#include <cstdint>
#include <vector>

// Where the frame is shown on a screen of w x h: the largest 4:3 area,
// rounded down, centred; the rest is black. The desktop's paths and the
// capture's video scale by it; the page (web/page.js) fits the same area
// and takes the same multiple in JavaScript.
struct ShownRect
{
    int X = 0, Y = 0, W = 0, H = 0;
};
ShownRect FitFourThree(int w, int h);

// The whole multiple of sw x sh that the nearest step scales to before the
// smooth one to dw x dh: the smallest that covers it, at least 1.
int SharpMultiple(int sw, int sh, int dw, int dh);

// Column and row tables of one source size to one destination size; built
// when the window's size changes, read every frame.
// A run of destination columns: each a blend of two source pixels, a
// gather of one each, or a copy of consecutive source pixels, each repeated
// `Multiple` times (all of an exact multiple, and between the blends).
enum SharpRunKind
{
    BlendRun,
    GatherRun,
    CopyRun
};

struct SharpRun
{
    int From, To;      // destination columns From .. To - 1
    SharpRunKind Kind; // a copy starts at source column Column[From]
};

struct SharpScalePlan
{
    int SourceW = 0, SourceH = 0;       // the frame
    int DestW = 0, DestH = 0;           // the shown area
    int Multiple = 1;                   // whole-multiple step before the smooth one
    std::vector<int> Column;            // per destination column: left source column
    std::vector<int> ColumnNext;        // the column it blends with (itself when not blending)
    std::vector<uint32_t> ColumnWeight; // 0..256: share of ColumnNext
    std::vector<int> Row;               // per destination row: upper source row, counted from the top
    std::vector<uint32_t> RowWeight;    // 0..256: share of the row below
    bool RowsBlend = false;             // some destination row blends two source rows
    std::vector<SharpRun> Runs;         // the columns, left to right, in runs
    std::vector<uint32_t> Scratch;      // two horizontally scaled rows, for destination rows that blend
};

// dw x dh at least 1 x 1. Weights are rounded to 1/256.
void PlanSharpScale(SharpScalePlan& plan, int sw, int sh, int dw, int dh);

// Writes the destination: pixels are the frame, bottom row first, red in the
// lowest byte; each destination row starts `pitch` bytes after the last.
// swapRedBlue puts blue in the lowest byte instead (X11's usual 24-bit
// visual), so no format conversion is ever needed after this.
void RunSharpScale(SharpScalePlan& plan, const uint32_t* pixels, uint8_t* dest, int pitch, bool swapRedBlue);
