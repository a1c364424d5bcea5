// The sound clock's estimator on simulated outputs: an output that plays
// `buffer` frames at `rate` and asks for the next buffer as the last one
// starts playing, with the ways a real one strays from that (jitter, late
// callbacks, a stall, the burst after a stop, a new buffer size). The
// truth is known here, so each case says how far the estimate may be from
// the sound really heard.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sound/output_clock.h"

namespace {

constexpr int Rate = 44100;
constexpr double BufferMs = 2048 * 1000.0 / Rate;

double FramesMs(int64_t frames) { return double(frames) * 1000.0 / Rate; }

// One simulated output: the callbacks it made and the sound it really played.
struct Output
{
    OutputReports Reports;
    int64_t Handed = 0; // frames handed over so far
};

// A callback at `atMs` taking `frames`.
void Callback(Output& o, double atMs, int frames)
{
    ReportBuffer(o.Reports, atMs, frames);
    o.Handed += frames;
}

// Steady callbacks of `frames` from `fromMs`, `count` of them, each `jitter`
// (cycling through the given offsets) late; returns the time after the last.
double Steady(Output& o, double fromMs, int count, int frames, const std::vector<double>& jitter = { 0 })
{
    double t = fromMs;
    for (int i = 0; i < count; ++i) {
        Callback(o, t + jitter[size_t(i) % jitter.size()], frames);
        t += FramesMs(frames);
    }
    return t;
}

TEST(OutputClock, NothingHeardBeforeTheFirstReport)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    EXPECT_EQ(OutputHeardMs(o.Reports, 500, 0), 0);
}

// Callbacks at the rate the output plays: the clock is the time since the
// first callback, less the latency asked for, between callbacks too.
TEST(OutputClock, SteadyCallbacksGiveTheTimeSinceTheFirst)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    double end = Steady(o, 1000, 40, 2048);
    for (double now : { end - 30.0, end - 10.0, end - 1.0 })
        EXPECT_NEAR(OutputHeardMs(o.Reports, now, 46.0), now - 1000 - 46.0, 1e-6) << now;
}

// Jitter of up to 8 ms in when callbacks start moves the clock only by the
// median lateness (2 ms here), not by the latest callback's.
TEST(OutputClock, JitterIsTakenOutByTheMedian)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    double end = Steady(o, 0, 60, 2048, { 0, 3, 8, 1, 0, 5, 2, 0, 6, 1 });
    double now = end - 20;
    EXPECT_NEAR(OutputHeardMs(o.Reports, now, 0), now - 2, 1e-6);
}

// A few callbacks that start late (the audio thread kept waiting) while the
// output still had sound: not an underrun, and the clock does not move.
TEST(OutputClock, LateCallbacksWithSoundLeftAreNotUnderruns)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    double t = Steady(o, 0, 20, 2048);
    Callback(o, t + 30, 2048); // late by less than a buffer
    t += BufferMs;
    Callback(o, t + 20, 2048);
    t += BufferMs;
    t = Steady(o, t, 5, 2048);
    EXPECT_EQ(o.Reports.Underruns, 0);
    EXPECT_NEAR(OutputHeardMs(o.Reports, t - 10, 0), t - 10, 1e-6);
}

// A stall: no callback for 300 ms. The clock stops where the frames handed
// over end, never runs past them; when callbacks come again (the burst
// after a stop: several back to back, then steady), the run of late ones is
// one underrun, and once most kept reports agree the clock follows the
// output's new timing.
TEST(OutputClock, AStallStopsTheClockAndTheBurstAfterItIsOneUnderrun)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    double t = Steady(o, 0, 20, 2048);
    double handedMs = FramesMs(o.Handed);
    EXPECT_NEAR(OutputHeardMs(o.Reports, t + 300, 0), handedMs, 1e-6);
    EXPECT_NEAR(OutputHeardMs(o.Reports, t + 300, 40), handedMs - 40, 1e-6);

    double resume = t + 300;
    for (int i = 0; i < 3; ++i) // the burst: the output refills at once
        Callback(o, resume + i * 0.5, 2048);
    EXPECT_EQ(o.Reports.Underruns, 1);
    double after = Steady(o, resume + 2 * BufferMs, 20, 2048);
    EXPECT_EQ(o.Reports.Underruns, 1);
    // The sound after the stall starts at resume; the burst queued two
    // buffers ahead, which the clock may count as heard by at most one.
    double now = after - 10;
    double heard = OutputHeardMs(o.Reports, now, 0);
    double truth = handedMs + (now - resume);
    EXPECT_NEAR(heard, truth, BufferMs + 1) << "heard " << heard << " truth " << truth;
    EXPECT_LE(heard, FramesMs(o.Handed));
}

// Two separate dry spells are two underruns; steady reports between them
// close the first run.
TEST(OutputClock, SeparateDrySpellsCountApart)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    double t = Steady(o, 0, 20, 2048);
    Callback(o, t + 200, 2048);
    t = Steady(o, t + 200 + BufferMs, 30, 2048);
    Callback(o, t + 200, 2048);
    EXPECT_EQ(o.Reports.Underruns, 2);
}

// The output changes its buffer size (a sound server moving its quantum):
// the late test and the clock follow the size of the latest report.
TEST(OutputClock, ABufferSizeChangeIsFollowed)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    double t = Steady(o, 0, 20, 2048);
    t = Steady(o, t, 60, 512);
    EXPECT_EQ(o.Reports.BufferFrames, 512);
    EXPECT_EQ(o.Reports.Underruns, 0);
    EXPECT_NEAR(OutputHeardMs(o.Reports, t - 5, 0), t - 5, 1e-6);
    // A callback late by more than the new, smaller buffer is a dry spell.
    Callback(o, t + FramesMs(512) + 2, 512);
    EXPECT_EQ(o.Reports.Underruns, 1);
}

// StartOutputReports forgets an earlier output wholly: a reopened output
// counts from 0 again, at its own rate.
TEST(OutputClock, ReopeningForgetsTheEarlierOutput)
{
    Output o;
    StartOutputReports(o.Reports, Rate, 2048);
    Steady(o, 0, 20, 2048);
    Callback(o, 5000, 2048);
    StartOutputReports(o.Reports, 48000, 1024);
    EXPECT_EQ(o.Reports.Underruns, 0);
    EXPECT_EQ(o.Reports.Frames, 0);
    ReportBuffer(o.Reports, 9000, 1024);
    EXPECT_NEAR(OutputHeardMs(o.Reports, 9010, 0), 10, 1e-9);
    EXPECT_NEAR(OutputHeardMs(o.Reports, 9050, 0), 1024 * 1000.0 / 48000, 1e-9);
}

} // namespace
