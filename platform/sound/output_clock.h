// The sound clock's estimator, apart from any device: when the sound an
// output was handed is heard, from the output's own reports. A device feeds
// it one report per buffer it hands over (when, how many frames) and asks
// it, from any thread, what is heard now. Portable and deterministic, so it
// is tested on simulated outputs.
#pragma once
#include <cstdint>

constexpr int OutputReportsKept = 15; // callbacks the clock's origin is the median of

struct OutputReports
{
    double OriginMs[OutputReportsKept] = {}; // per report: its start less the time of the frames before it
    int Reports = 0;                         // reports since the output opened
    int64_t Frames = 0;                      // frames handed to the output so far
    int Rate = 44100;                        // the output's frames per second
    int BufferFrames = 0;                    // frames of the latest report: what the output asks at once
    int64_t Underruns = 0;                   // runs of reports that came after the output had played all it had
    bool Late = false;                       // the latest report was one of them
};

void StartOutputReports(OutputReports& r, int rate, int bufferFrames);
// Forgets every report: the output (re)opened at rate, asking bufferFrames at a time.
void ReportBuffer(OutputReports& r, double startMs, int frames);
// The output took frames more, asked at startMs (the caller's monotonic ms).
// A report more than a buffer later than the median report says the output
// ran dry first; a run of such reports counts as one underrun.
double OutputHeardMs(const OutputReports& r, double nowMs, double latencyMs);
// Ms of sound heard at nowMs since the output opened: the median report's
// origin, less latencyMs (how long a frame waits in the output after its
// report), and never past the frames handed over; 0 before the first
// report. It may be negative at first; the caller keeps it from going back.
