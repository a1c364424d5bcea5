// A report that starts late (a busy machine keeps the audio thread waiting)
// says nothing about when its frames play: the output still has the
// previous buffer to play. So each report gives one estimate of when the
// output's frame 0 played (its start less the frames handed over before
// it), and the clock uses the median of the last few: late starts and the
// bursts after a stall move it only when most reports agree. The clock
// never runs past the frames handed over, so a real stall stops it at once.
#include "platform/sound/output_clock.h"

#include <algorithm>
#include <cmath>

static double FramesMs(const OutputReports& r, int64_t frames) { return double(frames) * 1000.0 / r.Rate; }

// The median of the first n of the kept origins (a copy: the reports stay
// in their order).
template <int Kept>
static double MedianOf(const double (&origins)[Kept], int reports)
{
    int n = std::min(reports, Kept);
    double copy[Kept];
    std::copy(origins, origins + n, copy);
    std::nth_element(copy, copy + n / 2, copy + n);
    return copy[n / 2];
}

static double MedianOrigin(const OutputReports& r) { return MedianOf(r.OriginMs, r.Reports); }

void StartOutputReports(OutputReports& r, int rate, int bufferFrames)
{
    r = OutputReports {};
    r.Rate = rate > 0 ? rate : 44100;
    r.BufferFrames = bufferFrames;
}

void ReportBuffer(OutputReports& r, double startMs, int frames)
{
    if (r.Reports >= 3) {
        double due = MedianOrigin(r) + FramesMs(r, r.Frames);
        bool late = startMs - due > FramesMs(r, r.BufferFrames);
        if (late && !r.Late)
            ++r.Underruns;
        r.Late = late;
    }
    r.OriginMs[r.Reports % OutputReportsKept] = startMs - FramesMs(r, r.Frames);
    ++r.Reports;
    r.Frames += frames;
    r.BufferFrames = frames;
}

double OutputHeardMs(const OutputReports& r, double nowMs, double latencyMs)
{
    if (r.Reports == 0)
        return 0;
    double heard = nowMs - MedianOrigin(r) - latencyMs;
    return std::min(heard, FramesMs(r, r.Frames) - latencyMs);
}

void StartPlayedReports(PlayedReports& r)
{
    int64_t seen = r.UnderrunsSeen; // a count of the output's, which goes on
    r = PlayedReports {};
    r.UnderrunsSeen = seen;
}

void NoteUnderruns(PlayedReports& r, int64_t underruns)
{
    if (underruns == r.UnderrunsSeen)
        return;
    StartPlayedReports(r);
    r.UnderrunsSeen = underruns;
}

void ReportPlayed(PlayedReports& r, double atMs, double heardMs)
{
    double origin = atMs - heardMs;
    if (r.Reports > 0 && std::fabs(origin - MedianOf(r.OriginMs, r.Reports)) >= PlayedShiftMs) {
        if (++r.Astray >= 3) {
            // Keep the three that agree on where the output is now.
            double recent[3] = { r.OriginMs[(r.Reports - 2) % PlayedReportsKept],
                r.OriginMs[(r.Reports - 1) % PlayedReportsKept], origin };
            StartPlayedReports(r);
            for (double o : recent)
                r.OriginMs[r.Reports++] = o;
            r.LatestAtMs = atMs;
            r.LatestHeardMs = heardMs;
            return;
        }
    } else {
        r.Astray = 0;
    }
    r.OriginMs[r.Reports % PlayedReportsKept] = origin;
    ++r.Reports;
    r.LatestAtMs = atMs;
    r.LatestHeardMs = heardMs;
}

double PlayedHeardMs(const PlayedReports& r, double nowMs)
{
    if (r.Reports == 0)
        return 0;
    // A stall the server reports shows first in the newest report: the
    // clock runs at most PlayedShiftMs past it, more than half a period of
    // any server (so the steps do not show), and stops there.
    double heard = nowMs - MedianOf(r.OriginMs, r.Reports);
    return std::min(heard, r.LatestHeardMs + (nowMs - r.LatestAtMs) + PlayedShiftMs);
}
