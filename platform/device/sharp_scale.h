// Sharp scaling on the CPU: the one fit rule of the picture, for the
// desktop's paths, the capture's video and the browser build. No SDL: the
// desktop device hands it a window surface's pixels.
//
// The rule, along each axis of S source pixels shown as D destination ones,
// with k = SharpMultiple (the smallest whole multiple that covers the shown
// area):
// - D >= S: nearest to k x S, then one linear step down to D. Destination
//   pixel d samples texel u = ((2d + 1) k S - D) / (2 D) of the k-multiple
//   image (0 when negative): t = floor(u), weight w = round(frac(u) x 256).
//   Source pixels a = t / k and b = min(t + 1, k S - 1) / k; when a == b the
//   pixel is a's, else each byte is (a (256 - w) + b w + 128) >> 8: first
//   across each source row, then down between two such rows. SharpTapAt
//   gives (a, b, w).
//   The GPU does the same with a nearest-filtered render target and a linear
//   copy, so both paths show the same pixels within a level.
// - D < S: exact area coverage: destination pixel d covers source
//   [d S / D, (d + 1) S / D) and each source pixel weighs its overlap, in
//   1/256 that sum to 256 per axis; both axes together round once.
#pragma once
#include <cstdint>
#include <vector>

// Where the frame is shown on a screen of w x h: the largest 4:3 area,
// rounded down, centred; the rest is black. The desktop's paths and the
// capture's video scale by it; the page (web/page.js) fits the same area.
struct ShownRect
{
    int X = 0, Y = 0, W = 0, H = 0;
};
ShownRect FitFourThree(int w, int h);

// The whole multiple of sw x sh that the nearest step scales to before the
// smooth one to dw x dh: the smallest that covers it, at least 1.
int SharpMultiple(int sw, int sh, int dw, int dh);

// Destination pixel d along an axis that grows from `source` to `dest`
// pixels (dest >= source) at whole multiple k: it is source pixel First
// blended with Next by Weight / 256 (Weight 0 and Next == First: a copy).
struct SharpTap
{
    int First, Next;
    uint32_t Weight;
};
SharpTap SharpTapAt(int d, int source, int dest, int k);

// A run of destination columns, each a blend of two source pixels, a
// gather of one each, or a copy of consecutive source pixels from
// Column[From], each repeated Repeat times.
enum SharpRunKind
{
    BlendRun,
    GatherRun,
    CopyRun
};

struct SharpRun
{
    int From, To; // destination columns From .. To - 1
    SharpRunKind Kind;
    int Repeat; // a copy's destination columns per source pixel
};

// Column and row tables of one source size to one destination size; built
// when the window's size changes, read every frame.
struct SharpScalePlan
{
    int SourceW = 0, SourceH = 0; // the frame
    int DestW = 0, DestH = 0;     // the shown area
    int Multiple = 1;             // whole-multiple step before the smooth one
    bool Shrinks = false;         // smaller than the frame on a side: area coverage
    bool Scalar = false;          // the portable loops even where SIMD is built in (the tests compare both)
    // Growing, per destination column and row: SharpTapAt's (First, Next, Weight).
    std::vector<int> Column, ColumnNext, Row, RowNext;
    std::vector<uint32_t> ColumnWeight, RowWeight;
    std::vector<uint16_t> ColumnLanes; // per column 256 - weight, then weight, each in four 16-bit lanes
    int PairsEnd = 0;                  // the first column reading the last source column, which has no right neighbour
    std::vector<SharpRun> Runs;        // the columns, left to right, in runs
    // Shrinking: destination column x reads ColumnTaps source columns from
    // Column[x] with weights ColumnTapWeight[x * ColumnTaps ..], rows alike.
    int ColumnTaps = 0, RowTaps = 0;
    std::vector<uint32_t> ColumnTapWeight, RowTapWeight;
    std::vector<int> FirstPlainRow; // per source row: the first destination row showing it unblended, or -1
    std::vector<uint32_t> Prepared; // one source row with red and blue swapped
    std::vector<uint32_t> Spare;    // two destination rows, for source rows that FirstPlainRow lacks
};

// dw x dh at least 1 x 1.
void PlanSharpScale(SharpScalePlan& plan, int sw, int sh, int dw, int dh);

// Writes the destination: pixels are the frame, bottom row first, red in the
// lowest byte; each destination row starts `pitch` bytes after the last.
// swapRedBlue puts blue in the lowest byte instead (X11's usual 24-bit
// visual), so no format conversion is ever needed after this. The same bytes
// with or without SIMD.
void RunSharpScale(SharpScalePlan& plan, const uint32_t* pixels, uint8_t* dest, int pitch, bool swapRedBlue);
