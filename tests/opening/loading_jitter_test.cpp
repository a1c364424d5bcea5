// The jittering loading picture: rows moved with wrap-around, and the
// amplitude stepping down after four seconds of show time.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "scenes/opening/opening.h"
#include "shell/timeline.h"
#include "tests/opening/helpers.h"

namespace {

// Distinct, non-black colours in every pixel, so a row shift is unambiguous.
void PaintUniquePicture()
{
    ASSERT_TRUE(BeginDraw(SpriteTarget(LoadingPicture)));
    // Red repeats after 255 columns, so blue tells the repeats apart: x 0 gives red 1, blue 1 and
    // x 255 gives red 1, blue 2. Green holds the row.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            PutPixel(x, y, MakeColor(1 + x % 255, 1 + y, 1 + x / 255));
    EndDraw();
}

} // namespace

TEST(LoadingJitter, RowShiftWrapsTheRightEdgeAround)
{
    uint32_t src[320], dst[320];
    // No source value is 0, so a word that the shift leaves unwritten still shows the 0 from the
    // memset.
    for (uint32_t k = 0; k < 320; ++k)
        src[k] = 1000 + k;
    for (int s : { 0, 1, 7, 25, 319 }) {
        std::memset(dst, 0, sizeof dst);
        ShiftRowWrapped(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), s);
        EXPECT_EQ(dst[s], src[0]) << s;
        // The s words pushed off the right edge come back on the left: with s = 7, dst[0] to
        // dst[6] hold src[313] to src[319].
        for (int k = 0; k < s; ++k)
            ASSERT_EQ(dst[k], src[320 - s + k]) << s << " " << k;
        for (int k = 0; k < 320; ++k)
            ASSERT_EQ(dst[k], src[(k - s + 320) % 320]) << s << " " << k;
    }
}

TEST(LoadingJitter, EveryCanvasRowIsThePictureRowTurnedByAtMostTheAmplitude)
{
    BootForTest();
    PaintUniquePicture();
    const std::vector<uint32_t> picture = SpritePixels(LoadingPicture);
    HeadlessSetClock(20000);
    // Show time 100 ms lies well before the first step down, so the amplitude is still 25.
    ShowStart = 20000 - 100;
    LoadingJitterScene();
    const std::vector<uint32_t> canvas = SpritePixels(Canvas);
    std::set<int> shifts;
    for (int y = 0; y < 240; ++y) {
        const uint32_t first = canvas[size_t(y) * 320];
        int s = -1;
        // Recovers the row's shift from its first pixel, which came from picture column (320 - s)
        // % 320: column 295 means a shift of 25, column 0 none. Without a match s stays -1 and
        // fails below.
        for (int k = 0; k < 320; ++k)
            if (picture[size_t(y) * 320 + k] == first)
                s = (320 - k) % 320;
        ASSERT_GE(s, 0) << "row " << y;
        ASSERT_LE(s, 25) << "row " << y;
        for (int k = 0; k < 320; ++k)
            ASSERT_EQ(canvas[size_t(y) * 320 + k], picture[size_t(y) * 320 + (k - s + 320) % 320]) << k << "," << y;
        shifts.insert(s);
    }
    EXPECT_GT(shifts.size(), 5u) << "rows are meant to get a draw each";
    // The canvas is what the frame shows, doubled.
    EXPECT_EQ(FramePixel(2 * 17 + 1, 2 * 33), CanvasPixel(17, 33));
}

TEST(LoadingJitter, AmplitudeStepsDownEveryThreeHundredMsAfterFourSeconds)
{
    BootForTest();
    const int64_t origin = 50000;
    ShowStart = origin;
    struct Checkpoint
    {
        int64_t ShowMs;
        int Amplitude;
    };
    // Frames every 16 ms; the first step comes at once after 4000 ms since
    // the last-step time starts at 0, then each needs more than 300 ms.
    const Checkpoint table[] = {
        { 3984, 25 },
        { 4000, 25 },
        { 4016, 23 },
        { 4304, 23 },
        { 4320, 21 },
        { 4624, 19 },
        { 7056, 3 },
        { 7360, 1 },
        { 7648, 1 },
        { 7664, 0 },
        { 9296, 0 },
    };
    size_t next = 0;
    // Every frame has to run, not just the checkpoints, because the scene lowers the amplitude as
    // it is called. At 16 ms a frame, more than 300 ms means 19 frames or 304 ms: 4016, 4320, 4624
    // and so on to 7664, where 1 goes to 0 and not below.
    for (int64_t t = 0; t <= 9296; t += 16) {
        HeadlessSetClock(origin + t);
        LoadingJitterScene();
        if (next < std::size(table) && table[next].ShowMs == t) {
            EXPECT_EQ(JitterAmplitude, table[next].Amplitude) << "at " << t;
            ++next;
        }
    }
    // A checkpoint that is off the 16 ms grid or out of order would never match and would hold up
    // the rest; this catches it.
    EXPECT_EQ(next, std::size(table));
}

TEST(LoadingJitter, AmplitudeZeroGivesAnExactCopyOfThePicture)
{
    BootForTest();
    PaintUniquePicture();
    // Set after the boot and used at show time 1000 ms, before any step down, so each row's shift
    // can only be 0.
    JitterAmplitude = 0;
    HeadlessSetClock(1000);
    ShowStart = 0;
    LoadingJitterScene();
    const std::vector<uint32_t> picture = SpritePixels(LoadingPicture);
    const std::vector<uint32_t> canvas = SpritePixels(Canvas);
    EXPECT_EQ(canvas, picture);
}
