// The sound clock's estimators, apart from any device: when the sound an
// output was handed is heard, from the output's own reports. An output that
// says nothing of its delay is fed one report per buffer it hands over
// (when, how many frames); one whose server says how much has been heard is
// fed those figures. Either is asked, from any thread, what is heard now.
// Portable and deterministic, so they are tested on simulated outputs.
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

// ---- an output whose server reports what has been heard --------------------------
// A server reports what it has played in steps of its own period (PipeWire's
// quantum, a sound card's period), so one report is early or late by up to
// a period, and it arrives a transport's time after it was made. Each report
// gives an estimate of when the output's sound began (its time less what it
// says was heard by then); the clock uses the median of the last few, as
// above, so it runs smoothly at the middle of the steps.

constexpr int PlayedReportsKept = 31; // about three seconds of reports ten times a second
constexpr double PlayedShiftMs = 25;  // reports this far from the median, three in a row, say the output moved

struct PlayedReports
{
    double OriginMs[PlayedReportsKept] = {}; // per report: its time less the ms it said were heard
    int Reports = 0;                         // kept reports since the output started or moved
    int Astray = 0;                          // reports in a row far from the median
    double LatestAtMs = 0, LatestHeardMs = 0; // the newest report
    int64_t UnderrunsSeen = 0;                // the output's dry spells when last told
};

void StartPlayedReports(PlayedReports& r);
// Forgets every report: the output (re)started, or it ran dry and stood still.
void NoteUnderruns(PlayedReports& r, int64_t underruns);
// The output's count of dry spells so far: when it moved on, the sound stood
// still meanwhile, and the reports before say nothing of now.
void ReportPlayed(PlayedReports& r, double atMs, double heardMs);
// The server said heardMs of the output's sound had been heard at atMs (the
// caller's monotonic ms). Three reports in a row that lie PlayedShiftMs or
// more from the median say the output itself moved (a stall the server did
// not name): the reports before them are forgotten.
double PlayedHeardMs(const PlayedReports& r, double nowMs);
// Ms of sound heard at nowMs by the median report's origin, never more than
// PlayedShiftMs past the newest report carried on to nowMs; 0 before the
// first report.
