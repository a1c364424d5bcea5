// The desktop device's sound: an output chosen in order (a PulseAudio stream
// of our own, then SDL's drivers; sound_output.h), the sound clock (the
// server's own report where the output has one, else kept from the output's
// callbacks by the portable estimator, platform/sound/output_clock.h), and
// the output's troubles: a sound server that dies (the output is lost
// and opened again about once a second, the show's own thread mixing in step
// with the monotonic clock meanwhile) or hangs (closing it is given a time
// limit, after which the device is left behind and the process ends without
// waiting for it).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/device/device.h"
#include "platform/device/sdl.h"
#include "platform/device/sound_output.h"
#include "platform/os/os.h"
#include "platform/sound/output_clock.h"

// The clock is the sound heard at the moment the frame drawn now reaches the
// screen, so that the show draws what will be heard when it is seen: the
// sound heard now, plus the picture's own latency (the pacing to 60 Hz, the
// present, and the frame by which the show draws a new slot after its time).
// That latency was measured as sound minus picture at the show's flashes
// (tests/sync) on PulseAudio and Xvfb, where SDL's output is heard one buffer
// after its callback (the server's own report said so to the ms). Where the
// output reports nothing (SDL's), the sound heard is taken as one buffer
// after its callback.
constexpr double PictureLatencyMs = 57.0;
// How long a device may take to close, or an attempt to open one may run,
// before the program stops waiting for it. A device that closes normally
// takes a few ms; a hung sound server never answers.
constexpr Uint32 LetGoWaitMs = 1000;
constexpr double ReopenEveryMs = 1000; // a lost output is tried again this often
constexpr int HelperStack = 256 * 1024; // the closing and opening threads: SDL and libpulse need little

static const SoundOutput* Output = nullptr;     // the kind of output in use, kept through a loss
static uintptr_t Audio = 0;                     // the output the show's sound goes to; 0 while closed or lost
static DeviceMixFn ShowMixer = nullptr;         // the show's mixer, kept through a loss
static std::atomic<uintptr_t> LiveTag { 0 };    // the one device whose callback mixes (its userdata); 0: none
static uintptr_t LastTag = 0;                   // the tag given to the latest device opened
static std::mutex HeardLock;                    // guards Heard; held only to report or copy
static OutputReports Heard;                     // the live device's callbacks' reports
static int64_t FramesBefore = 0;                // frames mixed before the live device took over (earlier devices, a loss)
static double LastHeardMs = 0;                  // show thread: the sound clock never goes back
static bool Lost = false;                       // the output went away and none is open again yet
static double LostMixedFromMs = 0;              // while lost: PreciseMillis() from which the show's thread mixes
static int64_t LostMixedFrames = 0;             // frames the show's thread mixed since then
static double NextTryMs = 0;                    // while lost: when to try opening the output again
static int WantedRate = 0, WantedFrames = 0;    // what the first open asked for, asked again on reopening
static std::atomic<bool> Trying { false };      // an attempt to reopen runs on a thread of its own
static std::atomic<uintptr_t> Reopened { 0 };   // what the latest attempt opened, not yet taken
static int ReopenedRate = 0, ReopenedFrames = 0; // its format, written before Reopened
static bool Abandoned = false;                  // a device or attempt would not let go: no SDL_Quit
static int64_t UnderrunsBefore = 0, Losses = 0, Reopens = 0; // for --stats
static DeviceOutputDelay Delay {};              // the output's name and what it said of its delay, for --stats
static int LockDepth = 0;                       // show thread: DeviceLockAudio calls not yet undone
static uintptr_t Locked = 0;                    // the output they locked

static void FillFromShow(uintptr_t tag, int16_t* out, int frames, double now)
{
    // The output holds its lock around this call, and the show changes
    // LiveTag only under that lock: an output let go never mixes again.
    if (tag != LiveTag.load()) {
        std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    ShowMixer(out, frames);
    std::lock_guard<std::mutex> hold(HeardLock);
    ReportBuffer(Heard, now, frames);
}

// Starts a helper thread; false when the system has none to give.
static bool RunAside(SDL_ThreadFunction job, const char* name, void* data)
{
    SDL_Thread* thread = SDL_CreateThreadWithStackSize(job, name, HelperStack, data);
    if (!thread)
        return false;
    SDL_DetachThread(thread);
    return true;
}

struct CloseJob
{
    const SoundOutput* Kind;
    uintptr_t Out;
    SDL_sem* Done;
};

static int SDLCALL CloseAside(void* data)
{
    auto* job = static_cast<CloseJob*>(data);
    job->Kind->Close(job->Out);
    SDL_SemPost(job->Done);
    return 0;
}

// Stops the output mixing the show's sound at once, then closes it, waiting
// at most LetGoWaitMs: SDL's close waits for its audio thread, which a hung
// sound server holds forever. An output not closed in time is left behind
// (Abandoned), with the job it still uses.
static void LetGo(uintptr_t out)
{
    Output->Lock(out); // the audio thread waits on the server outside this lock
    LiveTag = 0;
    Output->Unlock(out);
    auto* job = new CloseJob { Output, out, SDL_CreateSemaphore(0) };
    if (!job->Done || !RunAside(CloseAside, "QuillmoorClose", job)) {
        Output->Close(out); // no thread to spare: wait as the output does
        if (job->Done)
            SDL_DestroySemaphore(job->Done);
        delete job;
        return;
    }
    if (SDL_SemWaitTimeout(job->Done, LetGoWaitMs) != 0) {
        Abandoned = true;
        return;
    }
    SDL_DestroySemaphore(job->Done);
    delete job;
}

// Any exit() (a library's error handler included) runs this before the
// static destructors free what the audio thread reads.
void CloseAudioAtExit()
{
    if (Audio)
        LetGo(Audio);
    Audio = 0;
}

bool AudioAbandoned() { return Abandoned; }

// Opens an output of the kind in use, paused, as the first open asked; 0
// when it cannot.
static uintptr_t OpenTagged(int* haveRate, int* haveFrames)
{
    return Output->Open(WantedRate, WantedFrames, FillFromShow, ++LastTag, haveRate, haveFrames);
}

// The output's sound becomes the show's, its clock's reports starting with
// its first request: none has come while it was paused.
static void HandOver(uintptr_t out, int rate, int frames)
{
    {
        std::lock_guard<std::mutex> hold(HeardLock);
        StartOutputReports(Heard, rate, frames);
    }
    LiveTag = LastTag;
    Audio = out;
    Output->Start(out);
}

// Opens an output of the given kind, handing it the show's sound; false
// when it cannot.
static bool TryOutput(const SoundOutput& kind)
{
    Output = &kind;
    int rate = 0, frames = 0;
    uintptr_t out = OpenTagged(&rate, &frames);
    if (out == 0)
        return false;
    static char sdlName[40]; // "sdl-" and SDL's driver: kept past SDL's audio, for --stats
    if (&kind == &SdlOutput)
        SDL_snprintf(sdlName, sizeof sdlName, "sdl-%s", SDL_GetCurrentAudioDriver());
    Delay.Name = &kind == &SdlOutput ? sdlName : kind.Name;
    HandOver(out, rate, frames);
    return true;
}

// SDL's drivers as the hint names them ("": SDL's own order); false when
// none opens.
static bool TrySdl(const char* drivers)
{
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (TryOutput(SdlOutput))
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Where the viewer names no driver: our own PulseAudio stream (PulseAudio
// and PipeWire's pulse server, nearly every desktop); then our own PipeWire
// stream, before the ALSA that reaches a PipeWire desktop only through a
// plugin with two buffers more of delay; then our own ALSA output; each says
// when its sound is heard. Then SDL's own order. A viewer's SDL_AUDIODRIVER
// is SDL's alone.
static bool OpenInOrder()
{
    if (const char* named = SDL_getenv("SDL_AUDIODRIVER"); named && *named)
        return TrySdl(named);
    return TryOutput(PulseOutput) || TryOutput(PipewireOutput) || TryOutput(AlsaOutput) || TrySdl("");
}

static bool OpenFirst(int rate, int frames, DeviceMixFn mix)
{
    WantedRate = rate;
    WantedFrames = frames;
    ShowMixer = mix;
    LastHeardMs = 0;
    FramesBefore = 0;
    Lost = false;
    Delay = DeviceOutputDelay {};
    if (!OpenInOrder()) {
        ShowMixer = nullptr;
        Output = nullptr;
        return false;
    }
    static bool closesAtExit = std::atexit(CloseAudioAtExit) == 0;
    (void)closesAtExit;
    return true;
}

bool DeviceOpenAudio(int rate, int frames, DeviceMixFn mix)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A failed open is said by the show's own message: the lines each driver
    // SDL tried printed on the way (ALSA's dozen among them) are dropped.
    OsHoldStandardError();
    bool opened = OpenFirst(rate, frames, mix);
    OsReleaseStandardError(opened);
    return opened;
}

// ---- a lost output ------------------------------------------------------------------

static double FramesMs(int64_t frames) { return double(frames) * 1000.0 / WantedRate; }

// While no output plays, the show's thread mixes what would have been heard
// by now and drops it, so the music (and every sound started meanwhile)
// stays where the show's time is, and rejoins there.
static void MixWhileLost(double now)
{
    constexpr int Chunk = 2048; // frames mixed at a time, into a buffer that is only dropped
    static int16_t dropped[2 * Chunk];
    int64_t due = int64_t((now - LostMixedFromMs) * WantedRate / 1000.0) - LostMixedFrames;
    while (due > 0) {
        int n = int(std::min<int64_t>(due, Chunk));
        ShowMixer(dropped, n);
        LostMixedFrames += n;
        FramesBefore += n;
        due -= n;
    }
}

// The live output's underruns: the server's count where it keeps one,
// else the late callbacks the estimator saw.
static int64_t LiveUnderruns()
{
    if (Output && Output->Underruns)
        return Audio ? Output->Underruns(Audio) : 0;
    std::lock_guard<std::mutex> hold(HeardLock);
    return Heard.Underruns;
}

// The live output goes: what it mixed counts as heard (the sound still on
// its way is gone) and its dry spells as before it; it is let go.
static void RetireOutput()
{
    int64_t underruns = LiveUnderruns(); // while the output can still say
    LetGo(Audio);
    Audio = 0;
    std::lock_guard<std::mutex> hold(HeardLock);
    FramesBefore += Heard.Frames;
    UnderrunsBefore += underruns;
    StartOutputReports(Heard, WantedRate, WantedFrames);
}

// The show goes on from what was mixed.
static void LoseOutput(double now)
{
    RetireOutput();
    ++Losses;
    Lost = true;
    LostMixedFromMs = now;
    LostMixedFrames = 0;
    NextTryMs = now + ReopenEveryMs;
}

// Opening may wait on a server that is starting or hung: never on the show's thread.
static int SDLCALL ReopenAside(void*)
{
    uintptr_t out = OpenTagged(&ReopenedRate, &ReopenedFrames);
    Reopened = out;
    Trying = false;
    return 0;
}

static void Rejoin(double now)
{
    uintptr_t out = Reopened.exchange(0);
    MixWhileLost(now);
    HandOver(out, ReopenedRate, ReopenedFrames);
    Lost = false;
    ++Reopens;
}

// Called with each read of the clock: notices a device SDL found gone, and
// while lost keeps the sound in step and the attempts going.
static void WatchOutput(double now)
{
    if (Audio && Output->Gone(Audio))
        LoseOutput(now);
    if (!Lost)
        return;
    MixWhileLost(now);
    if (Trying)
        return;
    if (Reopened.load() != 0)
        Rejoin(now);
    else if (now >= NextTryMs) {
        NextTryMs = now + ReopenEveryMs;
        Trying = true;
        if (!RunAside(ReopenAside, "QuillmoorReopen", nullptr))
            Trying = false;
    }
}

// Keeps what the output says of its delay, for --stats.
static void NoteDelay()
{
    double ms = Output->DelayMs ? Output->DelayMs(Audio) : -1;
    if (ms < 0)
        return;
    if (Delay.Reports++ == 0)
        Delay.FirstMs = Delay.LeastMs = Delay.MostMs = ms;
    Delay.LeastMs = std::min(Delay.LeastMs, ms);
    Delay.MostMs = std::max(Delay.MostMs, ms);
}

// The live output's sound heard by now, from its first request. Where the
// server reports, that is its own figure, never past the frames handed
// over. Otherwise it is kept from the
// requests: between them the clock runs on with the monotonic clock, up to
// the last frame handed over (past that the output has nothing to play, and
// the clock waits for the next request), a frame heard one buffer after
// the request that took it.
static double LiveHeardMs(const OutputReports& copy, double now)
{
    if (Output->PlayedMs) {
        NoteDelay();
        return std::min(Output->PlayedMs(Audio), double(copy.Frames) * 1000.0 / copy.Rate);
    }
    return OutputHeardMs(copy, now, double(copy.BufferFrames) * 1000.0 / copy.Rate);
}

// While lost, the clock is the sound mixed.
double DeviceAudioHeardMs()
{
    if (!ShowMixer)
        return -1;
    double now = PreciseMillis();
    // The mixer asks under the audio lock too: the device must not change
    // under a lock; the clock's next read, once a frame, looks instead.
    if (LockDepth == 0)
        WatchOutput(now);
    OutputReports copy;
    {
        std::lock_guard<std::mutex> hold(HeardLock);
        copy = Heard;
    }
    double heard = FramesMs(FramesBefore);
    if (!Lost && Audio && copy.Reports > 0)
        heard += LiveHeardMs(copy, now) + PictureLatencyMs;
    LastHeardMs = std::max(LastHeardMs, heard);
    return LastHeardMs;
}

DeviceAudioCounts DeviceAudioCountsSoFar()
{
    return { UnderrunsBefore + LiveUnderruns(), Losses, Reopens };
}

DeviceOutputDelay DeviceOutputDelaySoFar() { return Delay; }

void DeviceCloseAudio()
{
    if (Audio)
        RetireOutput();
    for (Uint32 waited = 0; Trying && waited < LetGoWaitMs; waited += 10)
        SDL_Delay(10);
    if (Trying)
        Abandoned = true;
    else if (uintptr_t out = Reopened.exchange(0))
        LetGo(out);
    ShowMixer = nullptr;
    Lost = false;
    if (!Abandoned && SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceLockAudio()
{
    if (LockDepth++ == 0)
        Locked = Audio;
    if (Locked)
        Output->Lock(Locked);
}

void DeviceUnlockAudio()
{
    if (LockDepth == 0)
        return;
    if (Locked)
        Output->Unlock(Locked);
    if (--LockDepth == 0)
        Locked = 0;
}

bool DeviceMixesOnItsOwnThread() { return true; }
