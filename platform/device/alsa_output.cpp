// The desktop's sound through ALSA directly, where no sound server answers
// (or a viewer's ALSA reaches one only through a plugin): after each write
// ALSA says how many frames wait before the next one is heard
// (snd_pcm_delay), the sound card's and a plugin's buffers included, so the
// clock takes what was written less that. libasound is opened at run time,
// as SDL opens it.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/device/library_calls.h"
#include "platform/device/sdl.h"
#include "platform/device/sound_output.h"
#include "platform/os/os.h"
#include "platform/sound/output_clock.h"

// ALSA is asked to keep about two of the show's buffers queued, as the
// PulseAudio output is: a stall of the writing thread shorter than a buffer
// is not heard. The delay this adds is reported, and the clock takes it.
constexpr int QueuedBuffers = 2;
constexpr int WriterStack = 256 * 1024; // the writing thread mixes into a buffer of its own on the heap

#define ALSA_CALLS(X) \
    X(snd_pcm_open) \
    X(snd_pcm_set_params) \
    X(snd_pcm_get_params) \
    X(snd_pcm_writei) \
    X(snd_pcm_recover) \
    X(snd_pcm_delay) \
    X(snd_pcm_close)

struct AlsaCalls
{
    ALSA_CALLS(LIBRARY_CALL_FIELD)
};

static AlsaCalls Asound {}; // libasound's calls, once loaded
static int Loaded = 0;      // 0: not tried; 1: loaded; -1: not there

struct AlsaStream
{
    snd_pcm_t* Pcm = nullptr;
    OutputFill Fill = nullptr;
    uintptr_t Tag = 0;
    int Rate = 44100;
    snd_pcm_uframes_t Period = 0;         // frames written at a time
    OsThread* Writer = nullptr;
    std::atomic<bool> Stop { false };
    std::atomic<bool> Started { false };  // Start was called: the writer mixes
    std::atomic<bool> Gone { false };     // the device failed beyond recovery
    std::atomic<int64_t> Underruns { 0 }; // writes that found the device dry
    // Held while mixing and while the reports change; the show reads the
    // clock while it holds the lock itself (a sound moved under it), so it
    // may be taken twice on one thread, as libpulse's is.
    std::recursive_mutex Lock;
    PlayedReports Played;                 // what ALSA said had been heard, and when
    int64_t Written = 0;                  // frames handed to ALSA since Start
    double DelayMs = -1;                  // the newest report's delay
};

static bool LoadAlsa()
{
    if (Loaded == 0)
        Loaded = LOAD_LIBRARY_CALLS("libasound.so.2", ALSA_CALLS, Asound) ? 1 : -1;
    return Loaded > 0;
}

// One period into the device, whole; false when the device is gone.
static bool WritePeriod(AlsaStream* a, const int16_t* sound)
{
    snd_pcm_uframes_t done = 0;
    while (done < a->Period && !a->Stop) {
        snd_pcm_sframes_t n = Asound.snd_pcm_writei_(a->Pcm, sound + 2 * done, a->Period - done);
        if (n == -EPIPE)
            ++a->Underruns;
        if (n < 0 && Asound.snd_pcm_recover_(a->Pcm, int(n), 1) < 0)
            return false;
        if (n > 0)
            done += snd_pcm_uframes_t(n);
    }
    return true;
}

// The writing thread: mixes a period under the lock, writes it outside it
// (ALSA blocks there until there is room), then takes ALSA's word on what
// is heard by now: everything written less what still waits.
static void WriteAhead(void* stream)
{
    auto* a = static_cast<AlsaStream*>(stream);
    std::vector<int16_t> sound(2 * a->Period);
    while (!a->Stop) {
        {
            std::lock_guard<std::recursive_mutex> hold(a->Lock);
            if (a->Started)
                a->Fill(a->Tag, sound.data(), int(a->Period), PreciseMillis());
            else
                std::fill(sound.begin(), sound.end(), int16_t(0));
        }
        if (!WritePeriod(a, sound.data())) {
            a->Gone = true;
            return;
        }
        snd_pcm_sframes_t waiting = 0;
        if (Asound.snd_pcm_delay_(a->Pcm, &waiting) < 0)
            continue;
        double now = PreciseMillis();
        std::lock_guard<std::recursive_mutex> hold(a->Lock);
        if (!a->Started)
            continue;
        a->Written += int64_t(a->Period);
        double heard = double(a->Written - waiting) * 1000.0 / a->Rate;
        ReportPlayed(a->Played, now, std::max(0.0, heard));
        a->DelayMs = double(waiting) * 1000.0 / a->Rate;
    }
}

static void Release(AlsaStream* a)
{
    if (a->Writer) {
        a->Stop = true;
        OsJoinThread(a->Writer);
    }
    if (a->Pcm)
        Asound.snd_pcm_close_(a->Pcm);
    delete a;
}

static uintptr_t OpenAlsa(int rate, int frames, OutputFill fill, uintptr_t tag, int* haveRate, int* haveFrames)
{
    if (!LoadAlsa())
        return 0;
    auto* a = new AlsaStream;
    a->Fill = fill;
    a->Tag = tag;
    a->Rate = rate;
    unsigned latencyUs = unsigned(int64_t(QueuedBuffers) * frames * 1000000 / rate);
    snd_pcm_uframes_t buffer = 0;
    bool ok = Asound.snd_pcm_open_(&a->Pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) >= 0
        && Asound.snd_pcm_set_params_(a->Pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, unsigned(rate), 1,
               latencyUs) >= 0
        && Asound.snd_pcm_get_params_(a->Pcm, &buffer, &a->Period) >= 0 && a->Period > 0;
    if (!ok || !(a->Writer = OsStartThread(WriteAhead, a, WriterStack))) {
        Release(a);
        return 0;
    }
    *haveRate = rate;
    *haveFrames = int(a->Period);
    return reinterpret_cast<uintptr_t>(a);
}

static AlsaStream* Of(uintptr_t out) { return reinterpret_cast<AlsaStream*>(out); }

static void StartAlsa(uintptr_t out)
{
    std::lock_guard<std::recursive_mutex> hold(Of(out)->Lock);
    Of(out)->Started = true;
}

static void CloseAlsa(uintptr_t out) { Release(Of(out)); }
static void LockAlsa(uintptr_t out) { Of(out)->Lock.lock(); }
static void UnlockAlsa(uintptr_t out) { Of(out)->Lock.unlock(); }
static bool AlsaGone(uintptr_t out) { return Of(out)->Gone; }

static double AlsaPlayedMs(uintptr_t out)
{
    AlsaStream* a = Of(out);
    double now = PreciseMillis();
    std::lock_guard<std::recursive_mutex> hold(a->Lock);
    NoteUnderruns(a->Played, a->Underruns.load());
    return std::max(0.0, PlayedHeardMs(a->Played, now));
}

static double AlsaDelayMs(uintptr_t out)
{
    std::lock_guard<std::recursive_mutex> hold(Of(out)->Lock);
    return Of(out)->DelayMs;
}

static int64_t AlsaUnderruns(uintptr_t out) { return Of(out)->Underruns.load(); }

const SoundOutput AlsaOutput = { "alsa",     OpenAlsa,     StartAlsa,   CloseAlsa,     LockAlsa,
                                 UnlockAlsa, AlsaGone,     AlsaPlayedMs, AlsaDelayMs, AlsaUnderruns };
