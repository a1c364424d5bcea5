// The desktop device's sound: SDL's audio device, the sound clock kept from
// its callbacks by the portable estimator (platform/sound/output_clock.h),
// and the output's troubles: a sound server that dies (the output is lost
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
#include "platform/os/os.h"
#include "platform/sound/output_clock.h"

// The clock is the sound heard at the moment the frame drawn now reaches the
// screen, so that the show draws what will be heard when it is seen: the
// frames consumed, less the output's latency, plus the picture's own (the
// pacing to 60 Hz, the present, and the frame by which the show draws a new
// slot after its time). SDL reports no delay, so the output's latency is
// taken as one buffer, and the two latencies beyond it were measured as one
// figure, sound minus picture at the show's flashes (tests/sync), with
// PulseAudio and Xvfb.
constexpr double ShownLatencyMs = 57.0; // picture latency less sound latency, beyond one buffer
// How long a device may take to close, or an attempt to open one may run,
// before the program stops waiting for it. A device that closes normally
// takes a few ms; a hung sound server never answers.
constexpr Uint32 LetGoWaitMs = 1000;
constexpr double ReopenEveryMs = 1000; // a lost output is tried again this often
constexpr int HelperStack = 256 * 1024; // the closing and opening threads: SDL and libpulse need little

static SDL_AudioDeviceID Audio = 0;            // the device the show's sound goes to; 0 while closed or lost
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
static SDL_AudioSpec Wanted {};                 // what the first open asked for, asked again on reopening
static std::atomic<bool> Trying { false };      // an attempt to reopen runs on a thread of its own
static std::atomic<SDL_AudioDeviceID> Reopened { 0 }; // what the latest attempt opened, not yet taken
static SDL_AudioSpec ReopenedSpec {};           // its format, written before Reopened
static bool Abandoned = false;                  // a device or attempt would not let go: no SDL_Quit
static int64_t UnderrunsBefore = 0, Losses = 0, Reopens = 0; // for --stats
static int LockDepth = 0;                       // show thread: DeviceLockAudio calls not yet undone
static SDL_AudioDeviceID Locked = 0;            // the device they locked

static void SDLCALL AudioCallback(void* tag, Uint8* stream, int len)
{
    double now = PreciseMillis();
    int frames = len / 4;
    // SDL holds the device's lock around this call, and the show changes
    // LiveTag only under that lock: a device let go never mixes again.
    if (uintptr_t(tag) != LiveTag.load()) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    ShowMixer(reinterpret_cast<int16_t*>(stream), frames);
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
    SDL_AudioDeviceID Id;
    SDL_sem* Done;
};

static int SDLCALL CloseAside(void* data)
{
    auto* job = static_cast<CloseJob*>(data);
    SDL_CloseAudioDevice(job->Id);
    SDL_SemPost(job->Done);
    return 0;
}

// Stops the device mixing the show's sound at once, then closes it, waiting
// at most LetGoWaitMs: SDL's close waits for its audio thread, which a hung
// sound server holds forever. A device not closed in time is left behind
// (Abandoned), with the job it still uses.
static void LetGo(SDL_AudioDeviceID id)
{
    SDL_LockAudioDevice(id); // the audio thread waits on the server outside this lock
    LiveTag = 0;
    SDL_UnlockAudioDevice(id);
    auto* job = new CloseJob { id, SDL_CreateSemaphore(0) };
    if (!job->Done || !RunAside(CloseAside, "QuillmoorClose", job)) {
        SDL_CloseAudioDevice(id); // no thread to spare: wait as SDL does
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

// Opens the default output as Wanted asks, paused; 0 when it cannot.
static SDL_AudioDeviceID OpenTagged(SDL_AudioSpec* have)
{
    SDL_AudioSpec want = Wanted;
    want.userdata = reinterpret_cast<void*>(++LastTag);
    return SDL_OpenAudioDevice(nullptr, 0, &want, have, 0);
}

// The device's sound becomes the show's, its clock's reports starting with
// its first callback: none has run while it was paused.
static void HandOver(SDL_AudioDeviceID id, const SDL_AudioSpec& have)
{
    {
        std::lock_guard<std::mutex> hold(HeardLock);
        StartOutputReports(Heard, have.freq > 0 ? have.freq : Wanted.freq, have.samples);
    }
    LiveTag = LastTag;
    Audio = id;
    SDL_PauseAudioDevice(id, 0);
}

static bool OpenFirst(int rate, int frames, DeviceMixFn mix)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    Wanted = SDL_AudioSpec {};
    Wanted.freq = rate;
    Wanted.format = AUDIO_S16SYS;
    Wanted.channels = 2;
    Wanted.samples = Uint16(frames);
    Wanted.callback = AudioCallback;
    ShowMixer = mix;
    LastHeardMs = 0;
    FramesBefore = 0;
    Lost = false;
    SDL_AudioSpec have {};
    SDL_AudioDeviceID id = OpenTagged(&have);
    if (id == 0) {
        ShowMixer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    HandOver(id, have);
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

static double FramesMs(int64_t frames) { return double(frames) * 1000.0 / Wanted.freq; }

// While no output plays, the show's thread mixes what would have been heard
// by now and drops it, so the music (and every sound started meanwhile)
// stays where the show's time is, and rejoins there.
static void MixWhileLost(double now)
{
    constexpr int Chunk = 2048; // frames mixed at a time, into a buffer that is only dropped
    static int16_t dropped[2 * Chunk];
    int64_t due = int64_t((now - LostMixedFromMs) * Wanted.freq / 1000.0) - LostMixedFrames;
    while (due > 0) {
        int n = int(std::min<int64_t>(due, Chunk));
        ShowMixer(dropped, n);
        LostMixedFrames += n;
        FramesBefore += n;
        due -= n;
    }
}

// What the device mixed counts as heard: the sound still on its way when
// the server went is gone, and the show goes on from what was mixed.
static void LoseOutput(double now)
{
    LetGo(Audio);
    Audio = 0;
    {
        std::lock_guard<std::mutex> hold(HeardLock);
        FramesBefore += Heard.Frames;
        UnderrunsBefore += Heard.Underruns;
        StartOutputReports(Heard, Wanted.freq, Wanted.samples);
    }
    ++Losses;
    Lost = true;
    LostMixedFromMs = now;
    LostMixedFrames = 0;
    NextTryMs = now + ReopenEveryMs;
}

// Opening may wait on a server that is starting or hung: never on the show's thread.
static int SDLCALL ReopenAside(void*)
{
    SDL_AudioSpec have {};
    SDL_AudioDeviceID id = OpenTagged(&have);
    ReopenedSpec = have;
    Reopened = id;
    Trying = false;
    return 0;
}

static void Rejoin(double now)
{
    SDL_AudioDeviceID id = Reopened.exchange(0);
    MixWhileLost(now);
    HandOver(id, ReopenedSpec);
    Lost = false;
    ++Reopens;
}

// Called with each read of the clock: notices a device SDL found gone, and
// while lost keeps the sound in step and the attempts going.
static void WatchOutput(double now)
{
    if (Audio && SDL_GetAudioDeviceStatus(Audio) == SDL_AUDIO_STOPPED)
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

// Between callbacks the clock runs on with the monotonic clock, up to the
// last frame handed over: past that the output has nothing to play, and the
// clock waits for the next callback. While lost, it is the sound mixed.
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
    if (!Lost && copy.Reports > 0) {
        double latencyMs = double(copy.BufferFrames) * 1000.0 / copy.Rate - ShownLatencyMs;
        heard += OutputHeardMs(copy, now, latencyMs);
    }
    LastHeardMs = std::max(LastHeardMs, heard);
    return LastHeardMs;
}

DeviceAudioCounts DeviceAudioCountsSoFar()
{
    std::lock_guard<std::mutex> hold(HeardLock);
    return { UnderrunsBefore + Heard.Underruns, Losses, Reopens };
}

void DeviceCloseAudio()
{
    if (Audio)
        LetGo(Audio);
    Audio = 0;
    for (Uint32 waited = 0; Trying && waited < LetGoWaitMs; waited += 10)
        SDL_Delay(10);
    if (Trying)
        Abandoned = true;
    else if (SDL_AudioDeviceID id = Reopened.exchange(0))
        LetGo(id);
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
        SDL_LockAudioDevice(Locked);
}

void DeviceUnlockAudio()
{
    if (LockDepth == 0)
        return;
    if (Locked)
        SDL_UnlockAudioDevice(Locked);
    if (--LockDepth == 0)
        Locked = 0;
}

bool DeviceMixesOnItsOwnThread() { return true; }
