// The frame loop's slot advance, Space skips and Escape, on the virtual clock
// with scenes that only count their calls.
#include <gtest/gtest.h>

#include "shell/program.h"
#include "shell/timeline.h"
#include "tests/support.h"

static int Calls[SlotCount]; // scene calls per slot

template <int K> static void CountingScene() { Calls[K]++; }

template <int... K> static void InstallCountingScenes(std::integer_sequence<int, K...>)
{
    ((SceneTable[K] = CountingScene<K>), ...);
}

// A show positioned at show time `showMs` in `slot`, at 60 virtual frames a second.
static void StartAt(int slot, int64_t showMs)
{
    StartSprites();
    StartKeyboard();
    FillSceneTable();
    FillSwitchTimes();
    InstallCountingScenes(std::make_integer_sequence<int, SlotCount>());
    HeadlessSetClock(100000);
    ShowStart = 100000 - showMs;
    CurrentSlot = SwitchIndex = slot;
    ShowRunning = true;
}

static int64_t ShowTime() { return Millis() - ShowStart; }

static void ReleaseSpaceNextFrame()
{
    HeadlessPushKey(32, true);
    RunShowFrame(); // the press is seen held here
    HeadlessPushKey(32, false);
}

TEST(Sequencer, SlotRunsUntilItsSwitchTimeIsPassed)
{
    StartAt(2, 10560);
    while (CurrentSlot == 2)
        RunShowFrame();
    // The frame that left slot 2 read a show time above 10600; the one before did not.
    EXPECT_GT(FrameTime - ShowStart, 10600);
    EXPECT_LE(FrameTime - ShowStart - 17, 10600);
    EXPECT_EQ(SwitchIndex, 3);
}

TEST(Sequencer, SpaceSkipsToTheEndOfTheSlotAndKeepsTheTimeSinceTheSkip)
{
    StartAt(3, 12000);
    ReleaseSpaceNextFrame();
    int64_t before = ShowTime();
    RunShowFrame(); // the release: this frame's scene still belongs to slot 3
    EXPECT_EQ(Calls[3], 2);
    EXPECT_EQ(CurrentSlot, 4);
    EXPECT_EQ(SwitchIndex, 4);
    EXPECT_EQ(SkipRemainder, 23700 - before);
    // The next frame runs slot 4 at 23700 plus the time since FrameTime was read.
    int64_t sinceFrameTime = Millis() - FrameTime;
    RunShowFrame();
    EXPECT_EQ(Calls[4], 1);
    EXPECT_EQ(SceneShowTime, 23700 + sinceFrameTime);
}

TEST(Sequencer, SkipInTheAdvancingFrameLeavesTheNewSlotUnrun)
{
    StartAt(7, 53890);
    ReleaseSpaceNextFrame(); // frame 1: the press, still in slot 7
    ASSERT_EQ(CurrentSlot, 7);
    RunShowFrame(); // frame 2: passes 53900, advances to 8 and skips it at once
    EXPECT_EQ(CurrentSlot, 9);
    EXPECT_EQ(SwitchIndex, 9);
    EXPECT_EQ(FrameTime - ShowStart, 53950);
    RunShowFrame();
    EXPECT_EQ(Calls[8], 0);
    EXPECT_EQ(Calls[9], 1);
}

TEST(Sequencer, SpaceInTheLastSlotEndsTheShowAfterThatFrame)
{
    StartAt(22, 200000);
    ReleaseSpaceNextFrame();
    RunShowFrame();
    EXPECT_FALSE(ShowRunning);
    EXPECT_EQ(SwitchIndex, 22);
    EXPECT_EQ(Calls[22], 2);
}

TEST(Sequencer, EscapeStillHandlesAPendingSpaceInItsFrame)
{
    StartAt(5, 24000);
    ReleaseSpaceNextFrame();
    HeadlessPushKey(27, true);
    RunShowFrame();
    EXPECT_FALSE(ShowRunning);
    EXPECT_EQ(CurrentSlot, 6); // the skip was made too
}

TEST(Sequencer, LastSlotRunningOutEndsTheShow)
{
    StartAt(22, 203990);
    RunShowFrame();
    EXPECT_TRUE(ShowRunning);
    RunShowFrame();
    EXPECT_FALSE(ShowRunning);
    EXPECT_EQ(CurrentSlot, 22);
}

TEST(Sequencer, AFrameLongerThanASlotStillRunsThatSlotOnce)
{
    StartAt(7, 53800);
    HeadlessAdvanceClock(300); // one very slow frame jumps past slots 8 and 9
    RunShowFrame();
    EXPECT_EQ(CurrentSlot, 8);
    RunShowFrame();
    EXPECT_EQ(Calls[8], 1);
    EXPECT_EQ(CurrentSlot, 9);
}

TEST(Timeline, SwitchTimesRiseStrictlyAndEndAt204000)
{
    FillSwitchTimes();
    for (int k = 1; k < SlotCount; k++)
        EXPECT_LT(SwitchTimes[k - 1], SwitchTimes[k]);
    EXPECT_EQ(SwitchTimes[8] - SwitchTimes[7], 50);
    EXPECT_EQ(SwitchTimes[22], 204000);
}

TEST(Timeline, WhiteFlashLeavesTheCanvasAndFrameWhite)
{
    BootForTest();
    ClearFrame(0);
    WhiteFlashScene();
    EXPECT_EQ(CanvasPixel(0, 0), 0xffffffu);
    EXPECT_EQ(CanvasPixel(319, 239), 0xffffffu);
    EXPECT_EQ(FramePixel(639, 479), 0xffffffu);
}

TEST(Tables, SinesOfWholeDegrees)
{
    FillAngleTables();
    EXPECT_EQ(SineTable[30], 0.5f);
    EXPECT_EQ(SineTable[330], -0.5f);
    EXPECT_EQ(CosineTable[60], 0.5f);
    EXPECT_EQ(CosineTable[240], -0.5f);
    EXPECT_NE(SineTable[180], 0.0f); // the double nearest pi is not pi
    EXPECT_LT(std::abs(SineTable[180]), 1e-15f);
    EXPECT_EQ(SineTable[90], 1.0f);
    EXPECT_EQ(CosineTable[0], CosineTable[360]);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        double In;
        int32_t Out;
    } cases[] = {
        { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { -0.5, 0 },
        { -1.5, -2 },
        { 2.4999, 2 },
        { -2.6, -3 },
        { 78.35, 78 },
    };
    for (auto c : cases)
        EXPECT_EQ(RoundEven(c.In), c.Out) << c.In;
}
