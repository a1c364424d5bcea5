// The desktop's sound through a PipeWire stream of its own, for a PipeWire
// desktop without its pulse server. Each graph cycle the stream says where
// the graph's clock stands (ticks, at a monotonic time), how much of ours
// still waits in the stream and the resampler, and the delay from the
// stream to the device along the whole graph (a sound card's, Bluetooth
// headphones'): what has been heard is what was handed over less all of
// that. SDL's own PipeWire driver guesses instead, and was 30-45 ms off.
// The show's sound is mixed on the stream's data thread, a cycle at a
// time, at the priority SDL gives its audio thread, so a machine kept busy
// by others starves it less; the stream holds one cycle's worth, and the
// show's lock is a mutex of our own.
// libpipewire is opened at run time, as SDL opens it.
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/device/library_calls.h"
#include "platform/device/sdl.h"
#include "platform/device/sound_output.h"
#include "platform/sound/output_clock.h"

// How long opening waits for the server: a hung one never answers, and the
// next driver is then tried.
constexpr double OpenWaitMs = 2000;

#define PIPEWIRE_CALLS(X) \
    X(pw_init) \
    X(pw_properties_new) \
    X(pw_thread_loop_new) \
    X(pw_thread_loop_destroy) \
    X(pw_thread_loop_start) \
    X(pw_thread_loop_stop) \
    X(pw_thread_loop_lock) \
    X(pw_thread_loop_unlock) \
    X(pw_thread_loop_get_loop) \
    X(pw_stream_new_simple) \
    X(pw_stream_connect) \
    X(pw_stream_get_state) \
    X(pw_stream_set_active) \
    X(pw_stream_dequeue_buffer) \
    X(pw_stream_queue_buffer) \
    X(pw_stream_get_time_n) \
    X(pw_stream_disconnect) \
    X(pw_stream_destroy)

struct PipewireCalls
{
    PIPEWIRE_CALLS(LIBRARY_CALL_FIELD)
};

static PipewireCalls Pw {}; // libpipewire's calls, once loaded
static int Loaded = 0;      // 0: not tried; 1: loaded; -1: not there

struct PipewireStream
{
    pw_thread_loop* Loop = nullptr;
    pw_stream* Stream = nullptr;
    OutputFill Fill = nullptr;
    uintptr_t Tag = 0;
    int Rate = 44100;
    int Frames = 2048;                    // the show's buffer
    bool Started = false;                 // Start was called: cycles are filled
    std::atomic<bool> Gone { false };     // the stream failed or the server went away
    std::atomic<int64_t> Underruns { 0 }; // cycles the graph played without our sound
    // Held while mixing and while the reports change; the show reads the
    // clock while it holds the lock itself, so it may be taken twice on
    // one thread.
    std::recursive_mutex Lock;
    PlayedReports Played;                 // what the graph said had been heard, and when
    int64_t Written = 0;                  // frames handed to the stream since Start
    int LastPiece = 0;                    // frames in the buffer handed last
    bool Raised = false;                  // the mixing thread asked for the priority SDL gives its audio thread
    int64_t LastConsumed = -1;            // frames the graph had taken at the last report
    uint64_t LastTicks = 0;               // the graph's clock then
    int64_t LastNow = 0;                  // the last report's time, to take each once
    double DelayMs = -1;                  // the newest report's delay
};

static bool LoadPipewire()
{
    if (Loaded == 0) {
        Loaded = LOAD_LIBRARY_CALLS("libpipewire-0.3.so.0", PIPEWIRE_CALLS, Pw) ? 1 : -1;
        if (Loaded > 0)
            Pw.pw_init_(nullptr, nullptr);
    }
    return Loaded > 0;
}

static double MonotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The graph's word on its latest cycle, t: frames it has taken of ours are
// what was written less what still waits in the stream; they are heard
// after what the resampler holds and the graph's delay to the device. The
// cycle took the buffer handed last as one block, whose frames a device
// plays across the cycle: the report stands for the block's middle, as
// the PulseAudio output's estimator reads the same server's steps. When
// the graph's clock moved further than what it took of ours, by more than
// half a cycle, it played on without our sound: a dry spell.
static void TakeReport(PipewireStream* p, const pw_time& t)
{
    if (t.rate.denom == 0 || t.now == 0 || t.now == p->LastNow)
        return;
    p->LastNow = t.now;
    double perTick = double(t.rate.num) * p->Rate / double(t.rate.denom); // our frames per tick
    int64_t consumed = p->Written - int64_t(t.queued);
    if (p->LastConsumed >= 0) {
        double ran = double(t.ticks - p->LastTicks) * perTick, took = double(consumed - p->LastConsumed);
        if (ran - took > 0.5 * std::max(1, p->LastPiece))
            ++p->Underruns;
    }
    p->LastConsumed = consumed;
    p->LastTicks = t.ticks;
    double waiting = double(t.buffered) + double(t.delay) * perTick + 0.5 * p->LastPiece;
    double age = MonotonicMs() - double(t.now) / 1e6;
    NoteUnderruns(p->Played, p->Underruns.load());
    ReportPlayed(p->Played, PreciseMillis() - age, std::max(0.0, (double(consumed) - waiting) * 1000.0 / p->Rate));
    p->DelayMs = (double(t.queued) + waiting) * 1000.0 / p->Rate;
}

// One buffer of the show's sound into the stream, of what the graph asks a
// cycle, so that each cycle takes whole ones; none when the stream has no
// buffer free.
static void QueueOne(PipewireStream* p)
{
    pw_buffer* b = Pw.pw_stream_dequeue_buffer_(p->Stream);
    if (!b)
        return;
    spa_data& d = b->buffer->datas[0];
    int frames = b->requested ? int(b->requested) : p->Frames / 2;
    frames = std::min(frames, int(d.maxsize / 4));
    if (d.data && frames > 0)
        p->Fill(p->Tag, static_cast<int16_t*>(d.data), frames, PreciseMillis());
    else
        frames = 0;
    d.chunk->offset = 0;
    d.chunk->stride = 4;
    d.chunk->size = uint32_t(frames) * 4;
    b->size = uint64_t(frames); // the stream's queued count is then in frames
    p->Written += frames;
    p->LastPiece = frames;
    Pw.pw_stream_queue_buffer_(p->Stream, b);
}

// ---- the callbacks: Process on the stream's data thread, the rest on the loop's ----

// A cycle begins: its report, then the next cycle's sound.
static void Process(void* data)
{
    auto* p = static_cast<PipewireStream*>(data);
    std::lock_guard<std::recursive_mutex> hold(p->Lock);
    if (!p->Started)
        return;
    // A client's data thread is an ordinary one unless asked: without this
    // two busy loops made the sound run dry every two seconds.
    if (!p->Raised) {
        p->Raised = true;
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    }
    pw_time t {};
    if (Pw.pw_stream_get_time_n_(p->Stream, &t, sizeof t) < 0)
        return;
    TakeReport(p, t);
    QueueOne(p);
}

static void StateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
{
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
        static_cast<PipewireStream*>(data)->Gone = true;
}

static const pw_stream_events Events = [] {
    pw_stream_events e {};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = StateChanged;
    e.process = Process;
    return e;
}();

// ---- the calls --------------------------------------------------------------------

static void Release(PipewireStream* p)
{
    if (p->Loop)
        Pw.pw_thread_loop_stop_(p->Loop); // the loop's thread ends: no callback runs after this
    if (p->Stream)
        Pw.pw_stream_destroy_(p->Stream);
    if (p->Loop)
        Pw.pw_thread_loop_destroy_(p->Loop);
    delete p;
}

// The stream's format offer: the show's sound as it is mixed.
static const spa_pod* FormatOffer(spa_pod_builder* b, int rate)
{
    spa_audio_info_raw info {};
    info.format = SPA_AUDIO_FORMAT_S16_LE;
    info.rate = uint32_t(rate);
    info.channels = 2;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    return spa_format_audio_raw_build(b, SPA_PARAM_EnumFormat, &info);
}

// Connects the stream, inactive; false when the server fails it or has not
// settled its format within OpenWaitMs.
static bool ConnectStream(PipewireStream* p)
{
    uint8_t space[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(space, sizeof space);
    const spa_pod* params[1] = { FormatOffer(&b, p->Rate) };
    auto flags = pw_stream_flags(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_INACTIVE | PW_STREAM_FLAG_RT_PROCESS);
    Pw.pw_thread_loop_lock_(p->Loop);
    bool asked = Pw.pw_stream_connect_(p->Stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) >= 0;
    Pw.pw_thread_loop_unlock_(p->Loop);
    double until = PreciseMillis() + OpenWaitMs;
    while (asked) {
        Pw.pw_thread_loop_lock_(p->Loop);
        pw_stream_state s = Pw.pw_stream_get_state_(p->Stream, nullptr);
        Pw.pw_thread_loop_unlock_(p->Loop);
        if (s == PW_STREAM_STATE_PAUSED || s == PW_STREAM_STATE_STREAMING)
            return !p->Gone;
        if (s == PW_STREAM_STATE_ERROR || p->Gone || PreciseMillis() > until)
            return false;
        timespec step { 0, 2 * 1000 * 1000 };
        nanosleep(&step, nullptr);
    }
    return false;
}

static uintptr_t OpenPipewire(int rate, int frames, OutputFill fill, uintptr_t tag, int* haveRate, int* haveFrames)
{
    if (!LoadPipewire())
        return 0;
    auto* p = new PipewireStream;
    p->Fill = fill;
    p->Tag = tag;
    p->Rate = rate;
    p->Frames = frames;
    // The graph runs in cycles of the smallest latency any client asks:
    // half the show's buffer, as the PulseAudio output asks to be refilled.
    char latency[32];
    std::snprintf(latency, sizeof latency, "%d/%d", frames / 2, rate);
    p->Loop = Pw.pw_thread_loop_new_("QuillmoorSound", nullptr);
    if (p->Loop && Pw.pw_thread_loop_start_(p->Loop) >= 0) {
        Pw.pw_thread_loop_lock_(p->Loop);
        pw_properties* props = Pw.pw_properties_new_(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
            PW_KEY_MEDIA_ROLE, "Music", PW_KEY_APP_NAME, "Quillmoor", PW_KEY_NODE_LATENCY, latency, nullptr);
        p->Stream = Pw.pw_stream_new_simple_(Pw.pw_thread_loop_get_loop_(p->Loop), "Quillmoor", props, &Events, p);
        Pw.pw_thread_loop_unlock_(p->Loop);
    }
    if (!p->Stream || !ConnectStream(p)) {
        Release(p);
        return 0;
    }
    *haveRate = rate;
    *haveFrames = frames;
    return reinterpret_cast<uintptr_t>(p);
}

static PipewireStream* Of(uintptr_t out) { return reinterpret_cast<PipewireStream*>(out); }

static void StartPipewire(uintptr_t out)
{
    PipewireStream* p = Of(out);
    {
        std::lock_guard<std::recursive_mutex> hold(p->Lock);
        p->Started = true;
    }
    Pw.pw_thread_loop_lock_(p->Loop);
    Pw.pw_stream_set_active_(p->Stream, true);
    Pw.pw_thread_loop_unlock_(p->Loop);
}

static void ClosePipewire(uintptr_t out) { Release(Of(out)); }
static void LockPipewire(uintptr_t out) { Of(out)->Lock.lock(); }
static void UnlockPipewire(uintptr_t out) { Of(out)->Lock.unlock(); }
static bool PipewireGone(uintptr_t out) { return Of(out)->Gone; }

static double PipewirePlayedMs(uintptr_t out)
{
    PipewireStream* p = Of(out);
    double now = PreciseMillis();
    std::lock_guard<std::recursive_mutex> hold(p->Lock);
    return std::max(0.0, PlayedHeardMs(p->Played, now));
}

static double PipewireDelayMs(uintptr_t out)
{
    std::lock_guard<std::recursive_mutex> hold(Of(out)->Lock);
    return Of(out)->DelayMs;
}

static int64_t PipewireUnderruns(uintptr_t out) { return Of(out)->Underruns.load(); }

const SoundOutput PipewireOutput = { "pipewire",       OpenPipewire,     StartPipewire,   ClosePipewire,
                                     LockPipewire,     UnlockPipewire,   PipewireGone,    PipewirePlayedMs,
                                     PipewireDelayMs,  PipewireUnderruns };
