// The playback record and its two outputs: the desktop's --stats (the
// per-slot line's format, which present intervals count as late, longer than
// 1.5 display periods) and the capture's --stats.
#include <gtest/gtest.h>

#include <regex>

#include "shell/playback_stats.h"
#include "shell/program.h"

namespace {

struct Case
{
    std::vector<double> Intervals;
    double Period;
    const char* Line;
};

TEST(SlotStatsLine, CountsLateIntervalsAndFormatsTheLine)
{
    const double p60 = 1000.0 / 60.0;
    const Case cases[] = {
        { { 16.6, 16.7, 16.8 }, p60,
            "slot=3 scene=StaticNoiseScene frames=3 mean_interval_ms=16.700 p99_interval_ms=16.800 late=0" },
        // 1.5 periods of 60 Hz is 25 ms: exactly that is not late, a hair more is.
        { { 25.0, 25.001, 16.7, 60.0 }, p60,
            "slot=3 scene=StaticNoiseScene frames=4 mean_interval_ms=31.675 p99_interval_ms=60.000 late=2" },
        // A stall of a third of a second is one late frame, however long.
        { { 16.7, 333.3, 16.7 }, p60,
            "slot=3 scene=StaticNoiseScene frames=3 mean_interval_ms=122.233 p99_interval_ms=333.300 late=1" },
        // At 144 Hz a 60 Hz rhythm is late every frame.
        { { 16.7, 16.7 }, 1000.0 / 144.0,
            "slot=3 scene=StaticNoiseScene frames=2 mean_interval_ms=16.700 p99_interval_ms=16.700 late=2" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotStatsLine(3, c.Intervals, c.Period), c.Line);
}

TEST(SlotStatsLine, ASlotWithoutFramesHasNoLine) { EXPECT_EQ(SlotStatsLine(0, {}, 16.7), ""); }

TEST(PrintPlaybackStats, EndsWithStartupCpuRendererAndRefresh)
{
    NotePresent({ 600.0, 500.0, -1 }); // the first frame, after a 500 ms settle
    char buffer[4096] = {};
    FILE* out = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(out, nullptr);
    PrintPlaybackStats(out, "software/opengl/llvmpipe", 0, 1000.0 / 60.0);
    std::fclose(out);
    EXPECT_TRUE(std::regex_match(std::string(buffer),
        std::regex("clock_gap_ms=0\\.0 realigned=0 stalls=0 underruns=0\noutput_lost=0 reopened=0\n"
                   "output=capture delay_ms=unreported\n"
                   "startup_ms=100\\.0\ncpu_percent=[0-9]+\\.[0-9]\n"
                   "renderer=software/opengl/llvmpipe\nrefresh_hz=0\n")))
        << buffer;
}

// The output line names the output, and its delay only where it reported one.
TEST(OutputLine, NamesTheOutputAndWhatItReported)
{
    SoundClockFigures silent;
    silent.Output = "alsa";
    EXPECT_EQ(OutputLine(silent), "output=alsa delay_ms=unreported");
    SoundClockFigures reported;
    reported.Output = "pulse";
    reported.DelayReports = 3;
    reported.DelayFirstMs = 71.25;
    reported.DelayLeastMs = 35.94;
    reported.DelayMostMs = 74.96;
    EXPECT_EQ(OutputLine(reported), "output=pulse delay_first_ms=71.2 delay_least_ms=35.9 delay_most_ms=75.0");
}

// Intro frames only time start-up; every show frame counts under the slot
// that drew it, the first one from the last intro frame's present.
TEST(PrintFrameTimes, KeepsShowFramesBySlotFromPresentToPresent)
{
    NotePresent({ 40.0, 0.0, -1 }); // the disk
    NotePresent({ 50.0, 0.0, -1 }); // the loading phase
    NotePresent({ 52.0, 0.0, 0 });
    NotePresent({ 56.0, 0.0, 0 });
    NotePresent({ 66.0, 0.0, 2 });
    char buffer[4096] = {};
    FILE* out = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(out, nullptr);
    PrintFrameTimes(out);
    std::fclose(out);
    EXPECT_STREQ(buffer,
        "slot=0 scene=LoadingJitterScene frames=2 mean_ms=3.000 p99_ms=4.000 max_ms=4.000\n"
        "slot=2 scene=BlackPauseScene frames=1 mean_ms=10.000 p99_ms=10.000 max_ms=10.000\n"
        "startup_ms=40.0\n");
}

} // namespace
