// quillmoor-capture: runs the whole program on the headless device and
// writes what was asked for: PNG frames, a frame log, the mixed sound, a
// video, per-slot timings, or the embedded assets.
#include "tools/capture/capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/device/headless.h"
#include "platform/os/os.h"
#include "platform/process.h"
#include "shell/assets.h"
#include "shell/playback_stats.h"
#include "shell/program.h"

using Clock = std::chrono::steady_clock;

static CaptureOptions Options;     // what the command line asked for
static OutputFile Csv;             // --frames-csv, open during the run
static OutputFile Audio;           // --audio, opened before the run, written after it
static int64_t FrameIndex = 0;     // index of the next presented frame
static int64_t LastShowTime = -1;  // show time of the last show frame; -1 before the show
static size_t PngAtDone = 0;       // PngAt entries (sorted) already written
static bool OutputFailed = false;  // some file could not be written
static Clock::time_point RunStart; // program start, wall clock

static const char* PhaseName(Phase p) { return p == Phase::Disk ? "disk" : p == Phase::Loading ? "loading" : "show"; }

static bool WantFrame(int64_t index)
{
    for (auto& r : Options.PngFrames)
        if (index >= r.first && index <= r.second)
            return true;
    return false;
}

static void SavePng(const std::string& name, const uint32_t* pixels, int w, int h)
{
    if (!WritePng(Options.OutDir + "/" + name, pixels, w, h))
        OutputFailed = true;
}

// One line of the frame log, flushed at once: a run that is cut short still
// leaves every frame so far in the partial file.
static void LogFrame(bool show)
{
    if (!Csv.File)
        return;
    int n = show ? std::fprintf(Csv.File, "%lld,%lld,show,%lld,%d\n", (long long)FrameIndex, (long long)Millis(),
                (long long)SceneShowTime, SceneSlot)
                 : std::fprintf(
                     Csv.File, "%lld,%lld,%s,,\n", (long long)FrameIndex, (long long)Millis(), PhaseName(CurrentPhase));
    if (n < 0 || std::fflush(Csv.File) != 0 || std::ferror(Csv.File)) {
        AbandonOutput(Csv);
        OutputFailed = true;
    }
}

static void OnFrame(const uint32_t* pixels, int w, int h)
{
    bool show = CurrentPhase == Phase::Show;
    if (show)
        LastShowTime = SceneShowTime;
    LogFrame(show);
    if (WantFrame(FrameIndex))
        SavePng("frame-" + std::to_string(FrameIndex) + ".png", pixels, w, h);
    // PngAt is sorted, so a time asked for twice follows itself.
    while (show && PngAtDone < Options.PngAt.size() && SceneShowTime >= Options.PngAt[PngAtDone]) {
        int64_t t = Options.PngAt[PngAtDone++];
        if (PngAtDone == 1 || Options.PngAt[PngAtDone - 2] != t)
            SavePng("show-" + std::to_string(t) + ".png", pixels, w, h);
    }
    if (!Options.VideoFile.empty())
        VideoFrame(pixels, w, h);
    FrameIndex++;
}

static void PrintStats()
{
    PrintFrameTimes(stdout);
    std::printf("total_s=%.3f\n", std::chrono::duration<double>(Clock::now() - RunStart).count());
}

// Every --png-at time and --png-frames entry the run ended before, by name:
// a missing file is never left for the reader to notice.
static void ReportUnreached()
{
    for (size_t i = PngAtDone; i < Options.PngAt.size(); i++) {
        if (i > PngAtDone && Options.PngAt[i] == Options.PngAt[i - 1])
            continue;
        if (LastShowTime < 0)
            std::fprintf(stderr, "quillmoor-capture: --png-at %lld was not reached: the run ended before the show\n",
                (long long)Options.PngAt[i]);
        else
            std::fprintf(stderr, "quillmoor-capture: --png-at %lld was not reached: the show ended at %lld ms\n",
                (long long)Options.PngAt[i], (long long)LastShowTime);
        OutputFailed = true;
    }
    for (auto& r : Options.PngFrames) {
        if (r.second < FrameIndex)
            continue;
        long long a = r.first, b = r.second, frames = FrameIndex;
        if (a == b)
            std::fprintf(
                stderr, "quillmoor-capture: --png-frames %lld was not reached: the run had %lld frames\n", a, frames);
        else if (a >= frames)
            std::fprintf(stderr, "quillmoor-capture: --png-frames %lld-%lld was not reached: the run had %lld frames\n",
                a, b, frames);
        else
            std::fprintf(stderr,
                "quillmoor-capture: --png-frames %lld-%lld was reached up to %lld only: the run had %lld frames\n", a,
                b, frames - 1, frames);
        OutputFailed = true;
    }
}

static void OnExit(int status)
{
    if (Csv.File && !FinishOutput(Csv))
        OutputFailed = true;
    if (Audio.File && !WriteWav(Audio, HeadlessAudio(), 44100))
        OutputFailed = true;
    if (!Options.VideoFile.empty() && !VideoClose(HeadlessAudio()))
        OutputFailed = true;
    ReportUnreached();
    if (Options.Stats)
        PrintStats();
    if (!StandardOutputWritten())
        OutputFailed = true;
    if (OutputFailed && status == 0)
        std::_Exit(3);
}

static int DumpAssets(const std::string& dir)
{
    std::error_code ignored; // a folder that is not there fails at the first file, with its name
    std::filesystem::create_directory(dir, ignored);
    for (int i = 0; i < EmbeddedFileCount(); i++) {
        const EmbeddedFile& f = EmbeddedFileAt(i);
        OutputFile out;
        if (!OpenOutput(out, dir + "/" + f.Name))
            return 3;
        if (std::fwrite(f.Data, 1, f.Size, out.File) != f.Size) {
            AbandonOutput(out);
            return 3;
        }
        if (!FinishOutput(out))
            return 3;
    }
    return 0;
}

// operator new found no memory, on whichever thread asked. The run ends here
// rather than unwinding through code that was never written for it: the
// files not yet whole are removed, those already renamed are whole and stay.
// Nothing here allocates.
static void OnOutOfMemory()
{
    char line[160];
    std::snprintf(line, sizeof line,
        "quillmoor-capture: out of memory at frame %lld: the outputs not yet complete were removed\n",
        (long long)FrameIndex);
    std::fputs(line, stderr);
    RemoveLiveParts();
    OsEndNow(3);
}

int main(int argc, char** argv)
{
    std::set_new_handler(OnOutOfMemory);
    StartProcess();
    RunStart = Clock::now();
    if (!ParseCaptureOptions(argc, argv, Options))
        return 2;
    if (!Options.DumpDir.empty())
        return DumpAssets(Options.DumpDir);
    if (!OutputsApart(Options))
        return 2;
    std::sort(Options.PngAt.begin(), Options.PngAt.end());
    std::error_code ignored; // a folder that cannot be made fails at the first frame written, with its name
    if (!Options.PngAt.empty() || !Options.PngFrames.empty())
        std::filesystem::create_directory(Options.OutDir, ignored);
    // Every file is begun before the run, so a folder that cannot hold one is
    // reported at once; the others are still written, and the status is 3.
    if (!Options.FramesCsv.empty() && !OpenOutput(Csv, Options.FramesCsv))
        OutputFailed = true;
    if (!Options.AudioFile.empty() && !OpenOutput(Audio, Options.AudioFile))
        OutputFailed = true;
    if (!Options.VideoFile.empty()
        && !VideoOpen(Options.VideoFile, Options.Fps, Options.VideoWidth, Options.VideoHeight))
        OutputFailed = true;
    if (Csv.File)
        std::fputs("frame,program_ms,phase,show_ms,slot\n", Csv.File); // checked with the first line
    HeadlessSetFps(Options.Fps);
    HeadlessSetSeed(Options.Seed);
    HeadlessScheduleKeys(Options.Keys);
    HeadlessKeepAudio(Audio.File || !Options.VideoFile.empty());
    HeadlessDelayKeptAudio(true); // a flash and its hit meet in the video
    HeadlessSetFrameHook(OnFrame);
    HeadlessSetExitHook(OnExit);
    return QuillmoorMain();
}
