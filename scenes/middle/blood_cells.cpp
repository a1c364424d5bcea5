// Eight blood cells rush at the viewer inside the flesh tunnel: each starts at
// thirty times its size, centred on the screen, and shrinks frame by frame,
// fast while it is big and slowly once it is small, all spinning together.
#include <algorithm>

#include "scenes/middle/middle.h"
#include "scenes/scenes.h"
#include "shell/show.h"

// One cell's turn: the open window of show time, counted from the start of
// the sequence (both ends excluded), and the zoom steps per frame, kept as
// the decimals they are: each new zoom is the float nearest to the sum.
struct CellPlan
{
    int64_t From;    // ms after CellSequenceStart
    int64_t Until;   // ms after CellSequenceStart
    double FastStep; // added to Zoom while the cell is wider than 168 pixels
    double SlowStep; // added otherwise
};

static constexpr int64_t CellSequenceStart = 72000; // show time the windows count from
static const CellPlan CellPlans[8] = {
    { 150, 1500, -0.7, -0.06 }, // cell 0, 112 x 104
    { 1850, 3350, -1.0, -0.1 }, // cell 1, 72 x 96
    { 3000, 4500, -1.2, -0.3 }, // cell 2, 70 x 146
    { 3400, 5200, -1.2, -0.5 }, // cell 3, 114 x 94
    { 3800, 5900, -1.5, -0.5 }, // cell 4, 106 x 50
    { 4200, 6600, -1.5, -0.5 }, // cell 5, 126 x 102
    { 4600, 6500, -1.5, -0.7 }, // cell 6, 86 x 94
    { 5000, 8000, -1.5, -0.5 }, // cell 7, 114 x 94
};
static int32_t CellAngle = 0; // degrees, shared by all cells; turns 3 a frame, 360 then 0

int32_t BloodCellAngle() { return CellAngle; }

// Draws the cell at the size the previous frame's step reached, then takes
// this frame's step. A zoom that has fallen to nothing stays at 0.
static void ZoomCell(MovingSprite& cell, const CellPlan& plan)
{
    float w = float(cell.DisplayWidth) * cell.Zoom;
    float h = float(cell.DisplayHeight) * cell.Zoom;
    SetSpriteAngle(cell.Sprite, CellAngle, 0);
    float x = (640.0f - w) / 2.0f;
    float y = (480.0f - h) / 2.0f;
    cell.Zoom = float(double(cell.Zoom) + (w > 168.0f ? plan.FastStep : plan.SlowStep));
    if (w <= 0.0f)
        cell.Zoom = 0.0f;
    SetSpriteScale(cell.Sprite, std::max(0, RoundEven(w)), std::max(0, RoundEven(h)));
    BlitBlended(cell.Sprite, RoundEven(x), RoundEven(y));
}

void ZoomBloodCells(int64_t t)
{
    for (int k = 0; k < 8; ++k) {
        const CellPlan& plan = CellPlans[k];
        if (CellSequenceStart + plan.From < t && t < CellSequenceStart + plan.Until)
            ZoomCell(BloodCellFrames[k], plan);
    }
    CellAngle += 3;
    if (CellAngle > 360)
        CellAngle = 0;
}
