// The light spot table and the blob seeds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scenes/middle/middle.h"
#include "tests/middle/middle_support.h"

// Checks the 64 x 64 table of brightness that blobs are stamped from, and the places and speeds
// blobs start with. Brightness is read from red alone, which is enough because one test holds red,
// green and blue equal in every entry.
static int Light(int row, int column) { return ColorRed(LightTable[row * 64 + column]); }

TEST(LightTable, WorkedEntries)
{
    BootForTest();
    struct Case
    {
        int Row, Column, Value;
    };
    // Light falls by 8 per pixel of straight-line distance from (32, 32): (33, 33) is 1.414 away,
    // and 255 - 11.3 rounds to 244.
    const Case cases[] = {
        { 32, 32, 255 },
        { 32, 33, 247 },
        { 33, 32, 247 },
        { 33, 33, 244 },
        { 0, 0, 0 },
        { 0, 63, 0 },
        { 63, 0, 0 },
        { 63, 63, 0 },
        { 32, 0, 0 },
        { 0, 32, 0 },
        { 32, 63, 7 },
        { 63, 32, 7 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Light(c.Row, c.Column), c.Value) << "row " << c.Row << " column " << c.Column;
}

TEST(LightTable, GreyEntriesAndLitCount)
{
    BootForTest();
    int lit = 0;
    for (Color c : LightTable) {
        EXPECT_EQ(ColorRed(c), ColorGreen(c));
        EXPECT_EQ(ColorRed(c), ColorBlue(c));
        EXPECT_EQ(c >> 24, 0u);
        lit += ColorRed(c) > 0;
    }
    EXPECT_EQ(lit, 3173);
}

TEST(LightTable, RowThroughTheMiddleFallsByEightPerPixel)
{
    BootForTest();
    // Column 0 is left out: at distance 32 the formula gives -1, where the table holds 0.
    for (int k = 1; k < 64; ++k)
        EXPECT_EQ(Light(32, k), 255 - 8 * std::abs(k - 32)) << "column " << k;
}

TEST(BlobSeeds, InRangeAndAtRest)
{
    BootForTest(5);
    bool varied = false;
    for (const Blob& b : Blobs) {
        EXPECT_GE(b.X, 0);
        // 256 is 320 - 64 and 176 is 240 - 64, the furthest a 64 x 64 spot can start and still fit
        // the Canvas.
        EXPECT_LE(b.X, 256);
        EXPECT_GE(b.Y, 0);
        EXPECT_LE(b.Y, 176);
        EXPECT_EQ(b.VX, 0.0f);
        EXPECT_EQ(b.VY, 0.0f);
        // One blob with another X than the first is enough.
        varied |= b.X != Blobs[0].X;
    }
    EXPECT_TRUE(varied);
}
