// The magenta blobs: the stamp's sums and the blobs' motion.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/middle/middle.h"
#include "shell/timeline.h"
#include "tests/middle/middle_support.h"

// A table entry (row, column) holding the given brightness.
struct Entry
{
    int Row = -1, Column = -1;
};
static Entry FindLight(int value)
{
    for (int i = 0; i < 4096; ++i)
        if (ColorRed(LightTable[i]) == value)
            return { i / 64, i % 64 };
    return {};
}

static Color Magenta(int s) { return MakeColor(s, 0, s); }

// Stamped at (0, 0), table entry (i, j) lands on pixel-buffer row i, that is
// Canvas row 239 - i.
TEST(StampBlob, SumsAndThePlateau)
{
    BootForTest();
    struct Case
    {
        int Before, Light, After;
    };
    const Case cases[] = {
        { 0, 255, 255 },                                   // on black: the table value alone
        { 90, 100, 220 },                                  // 190 over a lit pixel
        { 90, 50, 140 }, { 255, 1, 220 }, { 180, 0, 180 }, // the table is 0 there: untouched
    };
    for (const Case& c : cases) {
        Entry e = FindLight(c.Light);
        ASSERT_GE(e.Row, 0) << c.Light;
        FillCanvas(0);
        if (BeginDraw(SpriteTarget(Canvas))) {
            PutPixel(e.Column, 239 - e.Row, MakeColor(c.Before, 7, c.Before));
            EndDraw();
        }
        StampBlob(0, 0);
        Color expected = c.Light == 0 ? MakeColor(c.Before, 7, c.Before) : Magenta(c.After);
        EXPECT_EQ(CanvasPixel(e.Column, 239 - e.Row), expected) << c.Before << " + " << c.Light;
    }
}

TEST(StampBlob, SpotLiesUpsideDownInTheCanvas)
{
    BootForTest();
    FillCanvas(0);
    StampBlob(100, 50);
    // Table entry (i, j) lands on Canvas column 100 + j, row 189 - i.
    EXPECT_EQ(CanvasPixel(132, 157), Magenta(255)); // centre: column x + 32, row 207 - y
    EXPECT_EQ(CanvasPixel(132, 156), Magenta(247)); // table row 33
    EXPECT_EQ(CanvasPixel(132, 126), Magenta(7));   // table row 63, distance 31
    EXPECT_EQ(CanvasPixel(132, 189), 0u);           // table row 0, distance 32: dark
    EXPECT_EQ(CanvasPixel(132, 190), 0u);           // below the square
    EXPECT_EQ(CanvasPixel(132, 125), 0u);           // above it
    EXPECT_EQ(CanvasPixel(163, 157), Magenta(7));   // table column 63
    EXPECT_EQ(CanvasPixel(164, 157), 0u);           // right of the square
}

// ---- motion ---------------------------------------------------------------------------

static float SpeedAfterKick(float speed, int draw)
{
    return float(double(speed) * double(0.99f) + double(draw - 5) / 10.0);
}

TEST(MagentaBlobs, FirstFrameSpeedIsTheKickAlone)
{
    BootForTest();
    SeedRandom(11);
    int draws[40];
    for (int& d : draws)
        d = RandomInt(10);
    SeedRandom(11);
    for (Blob& b : Blobs)
        b.X = 10, b.Y = 10;
    MagentaBlobScene();
    for (int k = 0; k < BlobCount; ++k) {
        EXPECT_EQ(Blobs[k].VX, float(double(draws[2 * k] - 5) / 10.0)) << k;
        EXPECT_EQ(Blobs[k].VY, float(double(draws[2 * k + 1] - 5) / 10.0)) << k;
        EXPECT_EQ(Blobs[k].X, 10) << k; // at most half a pixel: rounds back
        EXPECT_EQ(Blobs[k].Y, 10) << k;
    }
}

TEST(MagentaBlobs, BounceBelowZeroButNotAtExactly256)
{
    BootForTest();
    SeedRandom(23);
    int draws[40];
    for (int& d : draws)
        d = RandomInt(10);
    SeedRandom(23);
    for (Blob& b : Blobs)
        b.X = 100, b.Y = 100;
    // Blob 0 leaves through the left edge by a whole pixel; blob 1 lands on 256
    // exactly; blob 2 at Y 176 is pushed over it.
    Blobs[0].X = 0;
    Blobs[0].VX = float((-1.0 - double(draws[0] - 5) / 10.0) / double(0.99f));
    Blobs[1].X = 255;
    float toOne = float((1.0 - double(draws[2] - 5) / 10.0) / double(0.99f));
    for (int tries = 0; SpeedAfterKick(toOne, draws[2]) != 1.0f && tries < 1000; ++tries)
        toOne = std::nextafter(toOne, SpeedAfterKick(toOne, draws[2]) < 1.0f ? 10.0f : 0.0f);
    ASSERT_EQ(SpeedAfterKick(toOne, draws[2]), 1.0f);
    Blobs[1].VX = toOne;
    Blobs[2].Y = 176;
    Blobs[2].VY = 3.0f;
    float speed0 = SpeedAfterKick(Blobs[0].VX, draws[0]);
    float speed2 = SpeedAfterKick(3.0f, draws[5]);
    MagentaBlobScene();
    EXPECT_EQ(Blobs[0].VX, -speed0);
    EXPECT_EQ(Blobs[0].X, std::nearbyint(-speed0));
    EXPECT_EQ(Blobs[1].VX, 1.0f);
    EXPECT_EQ(Blobs[1].X, 256);
    EXPECT_EQ(Blobs[2].VY, -speed2);
    EXPECT_EQ(Blobs[2].Y, 176 + int64_t(std::nearbyint(-speed2)));
}

TEST(MagentaBlobs, BlobsStayInsideAndGlowAtTheirCentres)
{
    BootForTest(9);
    for (int frame = 0; frame < 400; ++frame) {
        MagentaBlobScene();
        for (const Blob& b : Blobs) {
            ASSERT_GE(b.X, 0);
            ASSERT_LE(b.X, 256);
            ASSERT_GE(b.Y, 0);
            ASSERT_LE(b.Y, 176);
        }
    }
    for (const Blob& b : Blobs) {
        Color centre = CanvasPixel(int(b.X) + 32, int(207 - b.Y));
        EXPECT_TRUE(centre == Magenta(255) || centre == Magenta(220)) << std::hex << centre;
    }
}
