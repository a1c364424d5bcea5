// Playback figures: present intervals kept per slot, and the process's CPU
// time from the first show frame to the end.
#include "shell/playback_stats.h"

#include <algorithm>
#include <numeric>

#include "platform/process.h"
#include "platform/screen.h"
#include "shell/timeline.h"

// Collects the time between presented frames and prints it as text figures. PresentAndNote shows a
// frame and passes its time to NotePresent, which files the interval under the scene slot and
// keeps the start-up and show times. The print functions only read what has gathered in these
// variables, so they belong after the last frame.
static std::vector<double> SlotIntervals[SlotCount]; // ms between presents, by the slot of the later frame
// Intro frames update this too, so the first show frame is measured from the last intro frame.
static double LastPresentMs = -1;                    // the previous present, -1 before the first
static double StartupMs = -1;                        // program start to the first present, sleeps left out
static double ShowStartMs = -1;                      // the first show frame's present
static double ShowStartCpuMs = 0;                    // process CPU time (user + system) then
static double LastShowPresentMs = -1;                // the last show frame's present

void NotePresent(const PresentNote& note)
{
    const double atMs = note.AtMs;
    // True for the first present only. A first present at 850 ms with 300 ms slept gives 550.
    if (StartupMs < 0)
        StartupMs = atMs - note.SleptMs;
    // Frames outside the show, such as the disk intro's with slot -1, skip this block and only
    // move LastPresentMs on.
    if (note.Slot >= 0 && note.Slot < SlotCount) {
        if (ShowStartMs < 0) {
            ShowStartMs = atMs;
            ShowStartCpuMs = ProcessCpuMs();
        }
        // With presents at 1000 in slot 3 and 1016 in slot 4, the 16 ms go to slot 4.
        if (LastPresentMs >= 0)
            SlotIntervals[note.Slot].push_back(atMs - LastPresentMs);
        LastShowPresentMs = atMs;
    }
    LastPresentMs = atMs;
}

void PresentAndNote(int slot)
{
    PresentFrame();
    NotePresent({ PresentedAtMs(), SleptMs(), slot });
}

// Needs at least one value, as size() - 1 would wrap round on an empty vector; the callers here
// rule that out first. The vector is a copy, so sorting leaves the recorded order alone.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // Rounds to the nearest position: for 200 values and p = 0.99, 0.99 * 199 + 0.5 = 197.51, so
    // index 197.
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

std::string SlotStatsLine(int slot, const std::vector<double>& intervalsMs, double periodMs)
{
    if (intervalsMs.empty())
        return "";
    // The 0.0 makes the sum a double; a plain 0 would cut every partial sum to an int.
    double mean = std::accumulate(intervalsMs.begin(), intervalsMs.end(), 0.0) / double(intervalsMs.size());
    // Late means more than one and a half periods: above 30 ms when the period is 20 ms.
    long late = std::count_if(intervalsMs.begin(), intervalsMs.end(), [&](double t) { return t > 1.5 * periodMs; });
    char line[256];
    std::snprintf(line, sizeof line, "slot=%d scene=%s frames=%zu mean_interval_ms=%.3f p99_interval_ms=%.3f late=%ld",
        slot, SceneName(slot), intervalsMs.size(), mean, Percentile(intervalsMs, 0.99), late);
    return line;
}

std::string SoundClockLine(const SoundClockFigures& f)
{
    char line[160];
    std::snprintf(line, sizeof line, "clock_gap_ms=%.1f realigned=%lld stalls=%lld underruns=%lld", f.LargestGapMs,
        (long long)f.Realigned, (long long)f.Stalls, (long long)f.Underruns);
    return line;
}

std::string OutputLine(const SoundClockFigures& f)
{
    char line[160];
    // Without a single report the three delay values have nothing behind them, so a word is
    // printed in their place.
    if (f.DelayReports == 0)
        std::snprintf(line, sizeof line, "output=%s delay_ms=unreported", f.Output);
    else
        std::snprintf(line, sizeof line, "output=%s delay_first_ms=%.1f delay_least_ms=%.1f delay_most_ms=%.1f",
            f.Output, f.DelayFirstMs, f.DelayLeastMs, f.DelayMostMs);
    return line;
}

void PrintPlaybackStats(FILE* out, const char* renderer, int refreshHz, double periodMs)
{
    for (int k = 0; k < SlotCount; k++)
        if (!SlotIntervals[k].empty())
            std::fprintf(out, "%s\n", SlotStatsLine(k, SlotIntervals[k], periodMs).c_str());
    // EndProgram prints after StopAudio, so the report is read once sound has been stopped.
    SoundClockFigures sound = SoundClockReport();
    std::fprintf(out, "%s\n", SoundClockLine(sound).c_str());
    std::fprintf(out, "output_lost=%lld reopened=%lld\n", (long long)sound.OutputLosses, (long long)sound.OutputReopens);
    std::fprintf(out, "%s\n", OutputLine(sound).c_str());
    std::fprintf(out, "startup_ms=%.1f\n", StartupMs < 0 ? 0.0 : StartupMs);
    double wall = LastShowPresentMs - ShowStartMs;
    // Gives 0.0 when no time span exists, as with no show frame or just one. Otherwise 2500 ms of
    // CPU over 10000 ms is 25.0; several busy threads can take it past 100.
    double cpu
        = ShowStartMs < 0 || wall <= 0 || ShowStartCpuMs < 0 ? 0.0 : 100.0 * (ProcessCpuMs() - ShowStartCpuMs) / wall;
    std::fprintf(out, "cpu_percent=%.1f\n", cpu);
    std::fprintf(out, "renderer=%s\n", renderer);
    std::fprintf(out, "refresh_hz=%d\n", refreshHz);
    // EndProgram goes straight on to ExitProcess, so the lines are pushed out here.
    std::fflush(out);
}

void PrintFrameTimes(FILE* out)
{
    for (int k = 0; k < SlotCount; k++) {
        const std::vector<double>& t = SlotIntervals[k];
        // Guards the division, Percentile and the max_element dereference below, which all need a
        // value.
        if (t.empty())
            continue;
        double mean = std::accumulate(t.begin(), t.end(), 0.0) / double(t.size());
        std::fprintf(out, "slot=%d scene=%s frames=%zu mean_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", k, SceneName(k),
            t.size(), mean, Percentile(t, 0.99), *std::max_element(t.begin(), t.end()));
    }
    std::fprintf(out, "startup_ms=%.1f\n", StartupMs < 0 ? 0.0 : StartupMs);
}
