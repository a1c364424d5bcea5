// The desktop's sound through a PulseAudio stream of its own: the server
// (PulseAudio, or PipeWire's pulse server) reports how far its sink has
// played, the sink's own delay included (a sound card's, Bluetooth
// headphones'), so the clock no longer has to guess when a buffer is heard.
// The reports come in the server's steps (a PipeWire quantum of 1024 frames
// moves them by 21 ms), which libpulse's own interpolation follows with a
// drift of tens of ms between them; the portable estimator takes the middle
// of the steps instead (platform/sound/output_clock.h). libpulse is opened at run
// time, as SDL opens it: a machine without it falls back to SDL's drivers.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <sys/time.h>

#include "platform/device/library_calls.h"
#include "platform/device/sdl.h"
#include "platform/device/sound_output.h"
#include "platform/sound/output_clock.h"

// The server keeps about this many buffers of the show's size queued, and
// asks for more when half a buffer has played: a stall of the show's sound
// thread shorter than about a buffer and a half is not heard. The delay this
// adds is reported, and the clock takes it.
constexpr int QueuedBuffers = 2;
// How long opening waits for a server to answer: a hung one never does,
// and the next driver is then tried.
constexpr double OpenWaitMs = 2000;
constexpr int WriteFrames = 4096; // frames mixed and written at a time at most
constexpr double ReportEveryMs = 100; // the server is asked what it has played this often

#define PULSE_CALLS(X) \
    X(pa_threaded_mainloop_new) \
    X(pa_threaded_mainloop_free) \
    X(pa_threaded_mainloop_start) \
    X(pa_threaded_mainloop_stop) \
    X(pa_threaded_mainloop_lock) \
    X(pa_threaded_mainloop_unlock) \
    X(pa_threaded_mainloop_get_api) \
    X(pa_context_new) \
    X(pa_context_set_state_callback) \
    X(pa_context_connect) \
    X(pa_context_get_state) \
    X(pa_context_disconnect) \
    X(pa_context_unref) \
    X(pa_stream_new) \
    X(pa_stream_set_state_callback) \
    X(pa_stream_set_write_callback) \
    X(pa_stream_set_underflow_callback) \
    X(pa_stream_connect_playback) \
    X(pa_stream_get_state) \
    X(pa_stream_begin_write) \
    X(pa_stream_write) \
    X(pa_stream_writable_size) \
    X(pa_stream_cork) \
    X(pa_stream_get_timing_info) \
    X(pa_stream_update_timing_info) \
    X(pa_stream_disconnect) \
    X(pa_stream_unref) \
    X(pa_operation_unref)

struct PulseCalls
{
    PULSE_CALLS(LIBRARY_CALL_FIELD)
};

static PulseCalls Pa {};             // libpulse's calls, once loaded
static int Loaded = 0;               // 0: not tried; 1: loaded; -1: not there

struct PulseStream
{
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr;
    OutputFill Fill = nullptr;            // where requests for sound go
    uintptr_t Tag = 0;                    // given back with each of them
    int Rate = 44100;                     // frames a second
    bool Started = false;                 // Start was called: requests are filled
    std::atomic<bool> Gone { false };     // the context or stream failed
    std::atomic<int64_t> Underruns { 0 }; // the server's underflow reports
    // The show's thread's, under the loop's lock:
    PlayedReports Played;                 // what the server said had been heard, and when
    timeval LastStamp {};                 // the timing report last taken
    double AskedAtMs = -1e9;              // when the server was last asked for a report
    double DelayMs = -1;                  // the newest report's delay, -1 before one
};

static bool LoadPulse()
{
    if (Loaded == 0)
        Loaded = LOAD_LIBRARY_CALLS("libpulse.so.0", PULSE_CALLS, Pa) ? 1 : -1;
    return Loaded > 0;
}

// ---- the mainloop thread's callbacks (the loop's lock held) ---------------------

static void ContextChanged(pa_context* c, void* data)
{
    pa_context_state_t s = Pa.pa_context_get_state_(c);
    if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED)
        static_cast<PulseStream*>(data)->Gone = true;
}

static void StreamChanged(pa_stream* s, void* data)
{
    pa_stream_state_t state = Pa.pa_stream_get_state_(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        static_cast<PulseStream*>(data)->Gone = true;
}

// The server asked for bytes more: the show's mixer writes them straight
// into the server's memory where libpulse offers it.
static void WriteRequested(pa_stream* s, size_t bytes, void* data)
{
    auto* p = static_cast<PulseStream*>(data);
    if (!p->Started)
        return; // Start fills what is asked by then
    static int16_t own[2 * WriteFrames];
    while (bytes >= 4) {
        size_t n = std::min<size_t>(bytes, WriteFrames * 4);
        void* buffer = nullptr;
        if (Pa.pa_stream_begin_write_(s, &buffer, &n) < 0 || !buffer) {
            buffer = own;
            n = std::min<size_t>(bytes, sizeof own);
        }
        int frames = int(std::min<size_t>(n, WriteFrames * 4) / 4);
        p->Fill(p->Tag, static_cast<int16_t*>(buffer), frames, PreciseMillis());
        if (Pa.pa_stream_write_(s, buffer, size_t(frames) * 4, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size_t(frames) * 4;
    }
}

static void RanDry(pa_stream*, void* data) { ++static_cast<PulseStream*>(data)->Underruns; }

// ---- the calls --------------------------------------------------------------------

static void Release(PulseStream* p)
{
    if (p->Loop)
        Pa.pa_threaded_mainloop_lock_(p->Loop);
    if (p->Stream) {
        Pa.pa_stream_set_write_callback_(p->Stream, nullptr, nullptr);
        Pa.pa_stream_set_state_callback_(p->Stream, nullptr, nullptr);
        Pa.pa_stream_set_underflow_callback_(p->Stream, nullptr, nullptr);
        Pa.pa_stream_disconnect_(p->Stream);
        Pa.pa_stream_unref_(p->Stream);
    }
    if (p->Context) {
        Pa.pa_context_set_state_callback_(p->Context, nullptr, nullptr);
        Pa.pa_context_disconnect_(p->Context);
        Pa.pa_context_unref_(p->Context);
    }
    if (p->Loop) {
        Pa.pa_threaded_mainloop_unlock_(p->Loop);
        Pa.pa_threaded_mainloop_stop_(p->Loop);
        Pa.pa_threaded_mainloop_free_(p->Loop);
    }
    delete p;
}

// Waits, the loop's lock let go between looks, until ready() or failed(),
// at most OpenWaitMs; true when ready.
template <typename Ready, typename Failed>
static bool AwaitState(PulseStream* p, Ready ready, Failed failed)
{
    double until = PreciseMillis() + OpenWaitMs;
    for (;;) {
        Pa.pa_threaded_mainloop_lock_(p->Loop);
        bool ok = ready(), bad = failed() || p->Gone;
        Pa.pa_threaded_mainloop_unlock_(p->Loop);
        if (ok || bad || PreciseMillis() > until)
            return ok && !bad;
        timespec step { 0, 2 * 1000 * 1000 };
        nanosleep(&step, nullptr);
    }
}

static bool ConnectContext(PulseStream* p)
{
    Pa.pa_threaded_mainloop_lock_(p->Loop);
    p->Context = Pa.pa_context_new_(Pa.pa_threaded_mainloop_get_api_(p->Loop), "Quillmoor");
    bool asked = p->Context != nullptr;
    if (asked) {
        Pa.pa_context_set_state_callback_(p->Context, ContextChanged, p);
        asked = Pa.pa_context_connect_(p->Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }
    Pa.pa_threaded_mainloop_unlock_(p->Loop);
    return asked && AwaitState(
               p, [p] { return Pa.pa_context_get_state_(p->Context) == PA_CONTEXT_READY; },
               [p] { return !PA_CONTEXT_IS_GOOD(Pa.pa_context_get_state_(p->Context)); });
}

static bool ConnectStream(PulseStream* p, int rate, int frames)
{
    pa_sample_spec spec { PA_SAMPLE_S16LE, uint32_t(rate), 2 };
    pa_buffer_attr attr {};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(QueuedBuffers * frames * 4);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(frames * 4 / 2);
    attr.fragsize = uint32_t(-1);
    auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    Pa.pa_threaded_mainloop_lock_(p->Loop);
    p->Stream = Pa.pa_stream_new_(p->Context, "Quillmoor", &spec, nullptr);
    bool asked = p->Stream != nullptr;
    if (asked) {
        Pa.pa_stream_set_state_callback_(p->Stream, StreamChanged, p);
        Pa.pa_stream_set_write_callback_(p->Stream, WriteRequested, p);
        Pa.pa_stream_set_underflow_callback_(p->Stream, RanDry, p);
        asked = Pa.pa_stream_connect_playback_(p->Stream, nullptr, &attr, flags, nullptr, nullptr) >= 0;
    }
    Pa.pa_threaded_mainloop_unlock_(p->Loop);
    return asked && AwaitState(
               p, [p] { return Pa.pa_stream_get_state_(p->Stream) == PA_STREAM_READY; },
               [p] { return !PA_STREAM_IS_GOOD(Pa.pa_stream_get_state_(p->Stream)); });
}

static uintptr_t OpenPulse(int rate, int frames, OutputFill fill, uintptr_t tag, int* haveRate, int* haveFrames)
{
    if (!LoadPulse())
        return 0;
    auto* p = new PulseStream;
    p->Fill = fill;
    p->Rate = rate;
    p->Tag = tag;
    p->Loop = Pa.pa_threaded_mainloop_new_();
    if (!p->Loop || Pa.pa_threaded_mainloop_start_(p->Loop) < 0 || !ConnectContext(p)
        || !ConnectStream(p, rate, frames)) {
        Release(p);
        return 0;
    }
    *haveRate = rate;
    *haveFrames = frames;
    return reinterpret_cast<uintptr_t>(p);
}

static PulseStream* Of(uintptr_t out) { return reinterpret_cast<PulseStream*>(out); }

static void StartPulse(uintptr_t out)
{
    PulseStream* p = Of(out);
    Pa.pa_threaded_mainloop_lock_(p->Loop);
    p->Started = true;
    size_t asked = Pa.pa_stream_writable_size_(p->Stream);
    if (asked != size_t(-1))
        WriteRequested(p->Stream, asked, p);
    if (pa_operation* o = Pa.pa_stream_cork_(p->Stream, 0, nullptr, nullptr))
        Pa.pa_operation_unref_(o);
    Pa.pa_threaded_mainloop_unlock_(p->Loop);
}

static void ClosePulse(uintptr_t out) { Release(Of(out)); }
static void LockPulse(uintptr_t out) { Pa.pa_threaded_mainloop_lock_(Of(out)->Loop); }
static void UnlockPulse(uintptr_t out) { Pa.pa_threaded_mainloop_unlock_(Of(out)->Loop); }
static bool PulseGone(uintptr_t out) { return Of(out)->Gone; }

// A new timing report, if the server sent one since the last: what it said
// had been heard (its read position, less what its sink still holds, plus
// the report's time on its way), at the report's time on our clock.
static void TakeReport(PulseStream* p, double now)
{
    const pa_timing_info* t = Pa.pa_stream_get_timing_info_(p->Stream);
    if (!t || !t->playing || t->read_index < 0 || t->read_index_corrupt
        || (t->timestamp.tv_sec == p->LastStamp.tv_sec && t->timestamp.tv_usec == p->LastStamp.tv_usec))
        return;
    p->LastStamp = t->timestamp;
    timeval wall {};
    gettimeofday(&wall, nullptr);
    double age = double(wall.tv_sec - t->timestamp.tv_sec) * 1000.0 + double(wall.tv_usec - t->timestamp.tv_usec) / 1000.0;
    double heard = double(t->read_index) / 4.0 * 1000.0 / p->Rate + double(t->transport_usec) / 1000.0
        - double(t->sink_usec) / 1000.0;
    ReportPlayed(p->Played, now - age, heard);
    // The first reports of a stream that has just begun can still count
    // what the server took before playing as held: the third on is settled.
    if (!t->write_index_corrupt && p->Played.Reports >= 3)
        p->DelayMs = double(t->write_index - t->read_index) / 4.0 * 1000.0 / p->Rate + double(t->sink_usec) / 1000.0;
}

static double PulsePlayedMs(uintptr_t out)
{
    PulseStream* p = Of(out);
    double now = PreciseMillis();
    Pa.pa_threaded_mainloop_lock_(p->Loop);
    NoteUnderruns(p->Played, p->Underruns.load());
    TakeReport(p, now);
    if (now - p->AskedAtMs >= ReportEveryMs) {
        p->AskedAtMs = now;
        if (pa_operation* o = Pa.pa_stream_update_timing_info_(p->Stream, nullptr, nullptr))
            Pa.pa_operation_unref_(o);
    }
    double heard = PlayedHeardMs(p->Played, now);
    Pa.pa_threaded_mainloop_unlock_(p->Loop);
    return std::max(0.0, heard);
}

// What a frame written at the newest report waited before it was heard:
// what the server held of ours then, and its sink's own delay; -1 before
// the first report.
static double PulseDelayMs(uintptr_t out)
{
    PulseStream* p = Of(out);
    Pa.pa_threaded_mainloop_lock_(p->Loop);
    double delay = p->DelayMs;
    Pa.pa_threaded_mainloop_unlock_(p->Loop);
    return delay;
}

static int64_t PulseUnderruns(uintptr_t out) { return Of(out)->Underruns.load(); }

const SoundOutput PulseOutput = { "pulse",      OpenPulse,    StartPulse,    ClosePulse,   LockPulse,
                                  UnlockPulse, PulseGone,    PulsePlayedMs, PulseDelayMs, PulseUnderruns };
