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

// ---- a server that reports what has been heard ------------------------------------

// A server that plays in steps of stepMs and reports, every 100 ms, the
// heard position at the last step, its report made a varying transport time
// before it arrives. The sound really heard at time t is t - startMs.
struct SteppedServer
{
    PlayedReports Reports;
    double StartMs = 1000, StepMs = 1024 * 1000.0 / 48000;
    double StalledFromMs = -1, StalledForMs = 0; // one stop of the sound, if any

    double TrulyHeard(double t) const
    {
        double heard = t - StartMs;
        if (StalledFromMs >= 0 && t > StalledFromMs)
            heard -= std::min(t - StalledFromMs, StalledForMs);
        return std::max(0.0, heard);
    }
    void ReportAt(double t, double transportMs)
    {
        double made = t - transportMs;
        ReportPlayed(Reports, made, std::floor(TrulyHeard(made) / StepMs) * StepMs);
    }
    // Reports every 100 ms from fromMs up to toMs, with transports cycling
    // through 0.5 to 3 ms.
    void Run(double fromMs, double toMs)
    {
        int i = 0;
        for (double t = fromMs; t < toMs; t += 100, ++i)
            ReportAt(t, 0.5 + (i * 7 % 6) * 0.5);
    }
};

TEST(PlayedClock, NothingHeardBeforeTheFirstReport)
{
    SteppedServer s;
    StartPlayedReports(s.Reports);
    EXPECT_EQ(PlayedHeardMs(s.Reports, 2000), 0);
}

// Read once a frame, the clock moves a frame at a time, never a step: the
// steps of the reports do not show, and it stays within a step of the truth.
TEST(PlayedClock, StepsOfTheReportsDoNotShow)
{
    for (double stepMs : { 512 * 1000.0 / 48000, 1024 * 1000.0 / 48000, 2048 * 1000.0 / 48000 }) {
        SteppedServer s;
        s.StepMs = stepMs;
        StartPlayedReports(s.Reports);
        s.Run(1100, 4000);
        double last = PlayedHeardMs(s.Reports, 4000);
        for (double t = 4000 + 1000.0 / 60; t < 4100; t += 1000.0 / 60) {
            double heard = PlayedHeardMs(s.Reports, t);
            EXPECT_NEAR(heard - last, 1000.0 / 60, 1e-6) << "step " << stepMs << " at " << t;
            EXPECT_NEAR(heard, s.TrulyHeard(t), stepMs) << "step " << stepMs << " at " << t;
            last = heard;
        }
    }
}

// The sound stops for 400 ms: the clock runs on at most PlayedShiftMs past
// what the newest report said, carried on to now (a report comes every
// 100 ms), and three reports after the stop it follows the sound again,
// within a step.
TEST(PlayedClock, AStopIsFollowed)
{
    SteppedServer s;
    StartPlayedReports(s.Reports);
    s.StalledFromMs = 3050;
    s.StalledForMs = 400;
    s.Run(1100, 3500);
    EXPECT_LE(PlayedHeardMs(s.Reports, 3499), s.TrulyHeard(3499) + PlayedShiftMs + 100 + s.StepMs);
    s.Run(3500, 3800);
    EXPECT_NEAR(PlayedHeardMs(s.Reports, 3800), s.TrulyHeard(3800), s.StepMs);
}

// One report far ahead (a reply whose time on its way was misjudged) moves
// nothing; a restart forgets all.
TEST(PlayedClock, OneStrayReportIsOutvotedAndARestartForgets)
{
    SteppedServer s;
    StartPlayedReports(s.Reports);
    s.Run(1100, 3000);
    double before = PlayedHeardMs(s.Reports, 3000);
    ReportPlayed(s.Reports, 3000, s.TrulyHeard(3000) + 200);
    EXPECT_NEAR(PlayedHeardMs(s.Reports, 3000), before, 1e-9);
    StartPlayedReports(s.Reports);
    EXPECT_EQ(PlayedHeardMs(s.Reports, 3000), 0);
}

// A new dry spell forgets the reports once; the same count again, or a
// restart for another reason, does not make it forget a second time.
TEST(PlayedClock, ADrySpellForgetsTheReportsOnce)
{
    SteppedServer s;
    StartPlayedReports(s.Reports);
    s.Run(1100, 2000);
    NoteUnderruns(s.Reports, 1);
    EXPECT_EQ(PlayedHeardMs(s.Reports, 2000), 0);
    s.Run(2000, 2500);
    double kept = PlayedHeardMs(s.Reports, 2500);
    StartPlayedReports(s.Reports);
    s.Run(2500, 2600);
    NoteUnderruns(s.Reports, 1);
    EXPECT_GT(PlayedHeardMs(s.Reports, 2600), kept);
}

} // namespace
