// The tile blackout: which squares go black, when, and where they lie.
#include <gtest/gtest.h>

#include <set>

#include "scenes/middle/middle.h"
#include "tests/middle/middle_support.h"

static const Color Tunnel = MakeColor(200, 30, 40); // stands in for the tunnel picture

TEST(TileBlackout, FirstCallBlacksNothingHoweverLate)
{
    BootForTest();
    FillCanvas(Tunnel);
    SetShowTime(5000000);
    TileBlackout();
    EXPECT_EQ(PendingTileCount(), 48);
    EXPECT_EQ(BlackedTileCount(), 0);
    EXPECT_EQ(CanvasPixel(0, 0), Tunnel);
    EXPECT_EQ(FramePixel(639, 479), Tunnel);
}

TEST(TileBlackout, OneSquareOnlyAfterMoreThan50ms)
{
    BootForTest();
    SetShowTime(77010);
    TileBlackout();
    SetShowTime(77060); // exactly 50 ms
    TileBlackout();
    EXPECT_EQ(BlackedTileCount(), 0);
    SetShowTime(77061);
    TileBlackout();
    EXPECT_EQ(BlackedTileCount(), 1);
    SetShowTime(77111); // 50 ms after that step
    TileBlackout();
    EXPECT_EQ(BlackedTileCount(), 1);
    SetShowTime(77112);
    TileBlackout();
    EXPECT_EQ(BlackedTileCount(), 2);
}

// The black pixels of the Canvas are exactly the squares chosen so far (square
// n: columns (n mod 8) x 40 on, rows (n div 8) x 40 on), and every square is
// chosen once; after the last one the empty list changes nothing.
TEST(TileBlackout, EverySquareOnceAndBlackWhereItLies)
{
    BootForTest(3);
    int64_t now = 77010;
    SetShowTime(now);
    FillCanvas(Tunnel);
    TileBlackout();
    for (int step = 1; step <= 50; ++step) {
        now += 51;
        SetShowTime(now);
        FillCanvas(Tunnel);
        TileBlackout();
        int count = std::min(step, 48);
        ASSERT_EQ(BlackedTileCount(), count);
        ASSERT_EQ(PendingTileCount(), 48 - count);
        std::set<int> chosen;
        for (int i = 0; i < count; ++i)
            chosen.insert(BlackedTileAt(i));
        ASSERT_EQ(int(chosen.size()), count);
        std::vector<uint32_t> canvas = ReadCanvas();
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                int square = y / 40 * 8 + x / 40;
                uint32_t expected = chosen.count(square) ? 0 : Tunnel;
                ASSERT_EQ(canvas[size_t(y) * 320 + x], expected) << "step " << step << " at " << x << "," << y;
            }
        }
        // The frame shows the Canvas doubled.
        int last = BlackedTileAt(count - 1);
        EXPECT_EQ(FramePixel(last % 8 * 80 + 79, last / 8 * 80 + 79), 0u);
    }
}
