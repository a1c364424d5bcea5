// The spinning blood cells: their windows, shrink and spin.
#include <gtest/gtest.h>

#include "scenes/middle/middle.h"
#include "tests/middle/middle_support.h"

// A 112 x 104 picture whose every pixel names its own place, as cell 0.
static SpriteHandle MarkedCell()
{
    SpriteHandle s = NewSprite(112, 104);
    if (BeginDraw(SpriteTarget(s))) {
        for (int y = 0; y < 104; ++y)
            for (int x = 0; x < 112; ++x)
                PutPixel(x, y, MakeColor(x + 1, y + 1, 9));
        EndDraw();
    }
    SetSpriteScale(s, 112, 104);
    return s;
}

TEST(BloodCells, CellZeroStartsThirtyTimesItsSizeCentred)
{
    BootForTest();
    MovingSprite& cell = BloodCellFrames[0];
    cell.Sprite = MarkedCell();
    cell.DisplayWidth = 112;
    cell.DisplayHeight = 104;
    cell.Zoom = 30.0f;
    ClearFrame(0);
    ZoomBloodCells(72151); // the first frame inside the window, at angle 0
    EXPECT_EQ(GetSpriteWidth(cell.Sprite), 3360);
    EXPECT_EQ(GetSpriteHeight(cell.Sprite), 3120);
    EXPECT_EQ(cell.Zoom, 30.0f - 0.7f);
    // Top-left at (-1360, -1320), each picture pixel 30 x 30 screen pixels.
    struct Probe
    {
        int X, Y;
    };
    for (Probe p : { Probe { 0, 0 }, Probe { 639, 479 }, Probe { 319, 239 }, Probe { 20, 400 } }) {
        int column = (p.X + 1360) / 30, row = (p.Y + 1320) / 30;
        EXPECT_EQ(FramePixel(p.X, p.Y), MakeColor(column + 1, row + 1, 9)) << p.X << "," << p.Y;
    }
}

TEST(BloodCells, FramesDrawnAndLastSize)
{
    BootForTest();
    struct Case
    {
        int Width, Height;
        int64_t Inside;
        int Drawn, LastWidth, LastHeight;
    };
    const Case cases[] = {
        { 112, 104, 72151, 63, 4, 4 },
        { 72, 96, 73851, 48, 7, 10 },
        { 70, 146, 75001, 31, 21, 44 },
        { 114, 94, 75401, 27, 23, 19 },
        { 106, 50, 75801, 22, 53, 25 },
        { 126, 102, 76201, 20, 189, 153 },
        { 86, 94, 76601, 22, 9, 9 },
        { 114, 94, 77001, 20, 171, 141 },
    };
    for (int k = 0; k < 8; ++k) {
        const Case& c = cases[k];
        MovingSprite& cell = BloodCellFrames[k];
        EXPECT_EQ(cell.DisplayWidth, c.Width) << "cell " << k << " as loaded";
        EXPECT_EQ(cell.DisplayHeight, c.Height) << "cell " << k << " as loaded";
        EXPECT_EQ(cell.Zoom, 30.0f) << "cell " << k << " as loaded";
        int drawn = 0, lastWidth = 0, lastHeight = 0;
        for (int frame = 0; frame < 90; ++frame) {
            ZoomBloodCells(c.Inside);
            int w = GetSpriteWidth(cell.Sprite), h = GetSpriteHeight(cell.Sprite);
            if (frame == 0) {
                EXPECT_EQ(w, 30 * c.Width) << "cell " << k;
                EXPECT_EQ(h, 30 * c.Height) << "cell " << k;
            }
            if (w > 0 && h > 0) {
                EXPECT_EQ(drawn, frame) << "cell " << k << ": drawn frames come first";
                ++drawn;
                lastWidth = w;
                lastHeight = h;
            }
        }
        EXPECT_EQ(drawn, c.Drawn) << "cell " << k;
        EXPECT_EQ(lastWidth, c.LastWidth) << "cell " << k;
        EXPECT_EQ(lastHeight, c.LastHeight) << "cell " << k;
        EXPECT_EQ(cell.Zoom, 0.0f) << "cell " << k;
        EXPECT_EQ(GetSpriteWidth(cell.Sprite), 0) << "cell " << k;
    }
}

TEST(BloodCells, WidthOf168TakesTheSlowStep)
{
    BootForTest();
    MovingSprite& cell = BloodCellFrames[0];
    cell.DisplayWidth = 112;
    cell.Zoom = 1.5f;
    ZoomBloodCells(72200);
    EXPECT_EQ(cell.Zoom, 1.5f - 0.06f);
}

// The steps are decimals: the new zoom is the float nearest to the exact sum,
// not the sum of two floats.
TEST(BloodCells, ZoomStepIsRoundedOnce)
{
    BootForTest();
    struct Case
    {
        int Cell;
        int64_t T;
        float Zoom;
        double Step;
    };
    const Case cases[] = {
        { 1, 73900, 0.1f, -0.1 },         // 0.1f - 0.1 is a hair above 0, where 0.1f - 0.1f is 0
        { 6, 76700, 0.800000012f, -0.7 }, // 0.100000009, not 0.100000024
        { 0, 72200, 30.0f, -0.7 },        // wider than 168: the fast step
    };
    for (const Case& c : cases) {
        MovingSprite& cell = BloodCellFrames[c.Cell];
        cell.Zoom = c.Zoom;
        ZoomBloodCells(c.T);
        EXPECT_EQ(cell.Zoom, float(double(c.Zoom) + c.Step)) << "cell " << c.Cell;
    }
    EXPECT_GT(BloodCellFrames[1].Zoom, 0.0f);
}

TEST(BloodCells, SizeAtOrBelowZeroSticksAtZero)
{
    BootForTest();
    MovingSprite& cell = BloodCellFrames[0];
    cell.Zoom = 0.03f;
    ZoomBloodCells(72200); // w = 3.36: drawn, then the slow step takes the zoom below 0
    EXPECT_EQ(GetSpriteWidth(cell.Sprite), 3);
    EXPECT_LT(cell.Zoom, 0.0f);
    ZoomBloodCells(72300); // w below 0: size 0 x 0, zoom 0
    EXPECT_EQ(GetSpriteWidth(cell.Sprite), 0);
    EXPECT_EQ(GetSpriteHeight(cell.Sprite), 0);
    EXPECT_EQ(cell.Zoom, 0.0f);
    ZoomBloodCells(72400);
    EXPECT_EQ(GetSpriteWidth(cell.Sprite), 0);
    EXPECT_EQ(cell.Zoom, 0.0f);
}

TEST(BloodCells, CellsOutsideTheirWindowsAreLeftAlone)
{
    BootForTest();
    ZoomBloodCells(70000);
    ZoomBloodCells(72150); // cell 0's start, excluded
    ZoomBloodCells(73500); // and its end
    ZoomBloodCells(80000); // cell 7's end
    for (const MovingSprite& cell : BloodCellFrames)
        EXPECT_EQ(cell.Zoom, 30.0f);
    ZoomBloodCells(76300); // cells 2, 3, 4 and 5 at once
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(BloodCellFrames[k].Zoom == 30.0f, k < 2 || k > 5) << "cell " << k;
}

TEST(BloodCells, AngleTurnsThreeAFrameAndWrapsAfter360)
{
    BootForTest();
    EXPECT_EQ(BloodCellAngle(), 0);
    for (int frame = 1; frame <= 125; ++frame) {
        ZoomBloodCells(60000); // no cell due: the angle turns all the same
        int expected = frame <= 120 ? 3 * frame : 3 * (frame - 121);
        EXPECT_EQ(BloodCellAngle(), expected) << "frame " << frame;
    }
}
