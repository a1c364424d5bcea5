// The flesh tunnel: its tables and the texels each pixel takes.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/middle/middle.h"
#include "shell/timeline.h"
#include "tests/middle/middle_support.h"

TEST(TunnelTables, WorkedEntries)
{
    BootForTest();
    struct Case
    {
        int Column, Row, Angle, Depth;
    };
    const Case cases[] = {
        { 0, 0, -90, 25 },
        { 319, 239, 38, 25 },
        { 160, 0, 128, 42 },
        { 160, 239, 0, 42 },
        { 0, 120, -64, 31 },
        { 319, 120, 64, 31 },
        { 161, 120, 64, 5000 },
        { 160, 121, 0, 5000 },
        { 160, 119, 128, 5000 },
        { 159, 120, -64, 5000 },
        { 160, 120, 0, 0 },
    };
    for (const Case& c : cases) {
        int e = c.Row * 320 + c.Column;
        EXPECT_EQ(AngleTable[e], c.Angle) << c.Column << "," << c.Row;
        EXPECT_EQ(DepthTable[e], c.Depth) << c.Column << "," << c.Row;
    }
}

TEST(TunnelTables, AnglesStayWithinHalfATurn)
{
    BootForTest();
    int below = 0, above = 0;
    for (int e = 0; e < TunnelPixels; ++e) {
        EXPECT_GE(AngleTable[e], -128);
        EXPECT_LE(AngleTable[e], 128);
        below += AngleTable[e] == -128;
        above += AngleTable[e] == 128;
    }
    EXPECT_GT(below, 0); // just above the centre, left of the column straight up
    EXPECT_GT(above, 0);
}

// Each texel names its own place: red = column, green = row, blue never 0.
static void MarkFlesh()
{
    for (int i = 0; i < 65536; ++i)
        FleshPixels[i] = MakeColor(i % 256, i / 256, 77);
}

static uint32_t Texel(int row, int column) { return MakeColor(column, row, 77); }

TEST(FleshTunnel, FirstFrameTexels)
{
    BootForTest();
    MarkFlesh();
    SetShowTime(67500);
    FleshTunnelScene();
    EXPECT_EQ(CanvasPixel(0, 0), Texel(25, 166));
    EXPECT_EQ(CanvasPixel(160, 0), Texel(42, 128));
    EXPECT_EQ(CanvasPixel(161, 120), Texel(137, 64));
    EXPECT_EQ(CanvasPixel(159, 120), Texel(137, 192));
    EXPECT_EQ(CanvasPixel(160, 120), Texel(1, 0)); // shifts about 0.24 and 0.96
    // The Canvas covers the frame, each pixel doubled.
    EXPECT_EQ(FramePixel(0, 0), Texel(25, 166));
    EXPECT_EQ(FramePixel(323, 241), Texel(137, 64));
}

// The shifts step on after every row; u and v are rounded half to even. The
// run includes rows whose shift ends in exactly .5 (V at frame 281, U at 315).
TEST(FleshTunnel, EveryPixelAcrossFramesWithTies)
{
    BootForTest();
    MarkFlesh();
    SetShowTime(68000);
    float u = 0.0f, v = 0.0f;
    for (int frame = 0; frame <= 315; ++frame) {
        std::vector<uint32_t> expected(TunnelPixels);
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                int e = y * 320 + x;
                int64_t column = int64_t(std::nearbyint(double(AngleTable[e]) + double(u)));
                int64_t row = int64_t(std::nearbyint(double(DepthTable[e]) + double(v)));
                expected[e] = Texel(int(row & 255), int(column & 255));
            }
            u = float(double(u) + 0.002);
            v = float(double(v) + 0.008);
        }
        FleshTunnelScene();
        if (frame == 0 || frame == 100 || frame == 281 || frame == 315) {
            std::vector<uint32_t> canvas = ReadCanvas();
            int wrong = 0;
            for (int e = 0; e < TunnelPixels; ++e)
                wrong += canvas[e] != expected[e];
            EXPECT_EQ(wrong, 0) << "frame " << frame;
        }
    }
    EXPECT_EQ(TunnelShiftU(), u);
    EXPECT_EQ(TunnelShiftV(), v);
}

TEST(FleshTunnel, BlackoutJoinsAfter77000)
{
    BootForTest();
    MarkFlesh();
    SetShowTime(77000);
    FleshTunnelScene();
    EXPECT_EQ(PendingTileCount(), 0);
    SetShowTime(77001);
    FleshTunnelScene();
    EXPECT_EQ(PendingTileCount(), 48);
}
