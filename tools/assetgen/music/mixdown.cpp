// The mix: every note rendered into three stereo buses (dry, reverb send,
// echo send), the echo and reverb run over their buses, then the master:
// high-pass, level automation, a look-ahead limiter and 16-bit samples.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/synth.h"

namespace {

constexpr double RunUp = 5.0;           // seconds rendered before a range so tails arrive
constexpr float MasterLevel = 0.76f;    // sets the integrated loudness (about -14 LUFS)
constexpr float Ceiling = 0.66f;        // limiter ceiling, -3.6 dBFS: room for the encoder's overshoot (up to 2 dB)
constexpr float LimiterRelease = 0.15f; // seconds for the limiter to let go
constexpr float ReverbReturn = 0.55f;   // reverb level into the mix
constexpr float EchoReturn = 0.45f;     // echo level into the mix
constexpr float EchoFeedback = 0.42f;   // each repeat's level relative to the last

// A stereo bus as long as the rendered range.
struct Bus
{
    std::vector<float> L, R;
};

Bus MakeBus(size_t frames) { return Bus { std::vector<float>(frames), std::vector<float>(frames) }; }

// Frames a note occupies: its gate and its voice's tail.
int NoteFrames(const Note& n) { return int(std::ceil((n.Length + Voices[int(n.Instrument)].Tail) * MusicRate)) + 1; }

// Renders every note that reaches into [first, first + frames) into the buses.
void RenderNotes(const std::vector<Note>& score, int64_t first, size_t frames, Bus& dry, Bus& verb, Bus& echo)
{
    int longest = 0;
    for (const Note& n : score)
        longest = std::max(longest, NoteFrames(n));
    std::vector<float> sl(static_cast<size_t>(longest)), sr(static_cast<size_t>(longest));
    int64_t last = first + int64_t(frames);
    for (const Note& n : score) {
        int64_t start = std::llrint(n.Time * MusicRate);
        int count = NoteFrames(n);
        if (start >= last || start + count <= first)
            continue;
        const VoiceInfo& v = Voices[int(n.Instrument)];
        std::fill(sl.begin(), sl.begin() + count, 0.0f);
        std::fill(sr.begin(), sr.begin() + count, 0.0f);
        v.Render(n, sl.data(), sr.data(), count, float(MusicRate));
        float gl, gr;
        PanGains(n.Pan, gl, gr);
        int64_t from = std::max(start, first), to = std::min(start + count, last);
        for (int64_t f = from; f < to; f++) {
            size_t i = size_t(f - first), j = size_t(f - start);
            float l = sl[j] * gl, r = sr[j] * gr;
            dry.L[i] += l;
            dry.R[i] += r;
            verb.L[i] += l * v.Verb;
            verb.R[i] += r * v.Verb;
            echo.L[i] += l * v.Echo;
            echo.R[i] += r * v.Echo;
        }
    }
}

// Ping-pong echo at the section's dotted eighth: the left line hears the
// input, the right line hears the left, the left hears the right again. The
// repeats darken, and a tenth of them go on into the reverb.
void RunEcho(Bus& echo, int64_t first, Bus& dry, Bus& verb)
{
    size_t frames = echo.L.size();
    int size = 2 * MusicRate;
    std::vector<float> memory(size_t(size) * 2);
    Delay left { memory.data(), size, 0 }, right { memory.data() + size, size, 0 };
    OnePole tone = OnePoleAt(3200.0f, float(MusicRate));
    OnePole glide = OnePoleAt(4.0f, float(MusicRate));
    glide.Z = EchoSecondsAt(double(first) / MusicRate) * float(MusicRate);
    float yl = 0, yr = 0;
    for (size_t i = 0; i < frames; i++) {
        float ds = OnePoleStep(glide, EchoSecondsAt(double(first + int64_t(i)) / MusicRate) * float(MusicRate));
        float in = 0.5f * (echo.L[i] + echo.R[i]);
        float nl = DelayStep(left, in + OnePoleStep(tone, yr) * EchoFeedback, ds);
        float nr = DelayStep(right, yl, ds);
        yl = nl;
        yr = nr;
        dry.L[i] += yl * EchoReturn;
        dry.R[i] += yr * EchoReturn;
        verb.L[i] += yl * 0.1f;
        verb.R[i] += yr * 0.1f;
    }
}

void RunReverb(const Bus& verb, Bus& dry)
{
    std::vector<float> memory(static_cast<size_t>(ReverbMemory(float(MusicRate))));
    Reverb r;
    ReverbInit(r, memory.data(), float(MusicRate), 2.8f, 4500.0f);
    for (size_t i = 0; i < verb.L.size(); i++) {
        float ol, orr;
        ReverbStep(r, verb.L[i], verb.R[i], ol, orr);
        dry.L[i] += ol * ReverbReturn;
        dry.R[i] += orr * ReverbReturn;
    }
}

// Fourth-order Butterworth high-pass at 32 Hz (two biquads, Q 0.54 and 1.31):
// the sub-sonic weight of booms and drones goes, the kick's thump stays.
void HighPass(Bus& bus)
{
    for (std::vector<float>* ch : { &bus.L, &bus.R }) {
        Biquad a = HighPassBiquad(32.0f, 0.5412f, float(MusicRate));
        Biquad b = HighPassBiquad(32.0f, 1.3066f, float(MusicRate));
        for (float& x : *ch)
            x = BiquadStep(b, BiquadStep(a, x));
    }
}

// Look-ahead limiter. Each frame needs gain g = min(1, ceiling / peak). The
// gain applied is the minimum need over the next `ahead` frames, averaged over
// the last `ahead` frames: every average that covers a peak's frame contains
// only values at or below that peak's need, so the ceiling holds exactly,
// and the gain ramps down over `ahead` frames instead of jumping. Release is
// a one-pole rise that only ever lags (more reduction, never less).
void Limit(Bus& bus)
{
    size_t frames = bus.L.size();
    const int ahead = MusicRate * 4 / 1000;
    std::vector<float> need(frames), window(frames);
    for (size_t i = 0; i < frames; i++) {
        float peak = std::max(std::fabs(bus.L[i]), std::fabs(bus.R[i]));
        need[i] = peak > Ceiling ? Ceiling / peak : 1.0f;
    }
    for (size_t i = 0; i < frames; i++) {
        float m = 1.0f;
        size_t end = std::min(frames, i + size_t(ahead) + 1);
        for (size_t k = i; k < end; k++)
            m = std::min(m, need[k]);
        window[i] = m;
    }
    float rise = 1.0f - std::exp(-1.0f / (LimiterRelease * float(MusicRate)));
    double sum = 0;
    float gain = 1.0f;
    for (size_t i = 0; i < frames; i++) {
        sum += window[i];
        if (i >= size_t(ahead) + 1)
            sum -= window[i - size_t(ahead) - 1];
        size_t count = std::min(i + 1, size_t(ahead) + 1);
        // Frames before the start count as needing no reduction.
        float avg = float((sum + double(size_t(ahead) + 1 - count)) / double(ahead + 1));
        gain = avg < gain ? avg : gain + (avg - gain) * rise;
        gain = std::min(gain, avg);
        bus.L[i] *= gain;
        bus.R[i] *= gain;
    }
}

int16_t ToSample(float x)
{
    // lrint rounds to nearest, halves to even, in the default rounding mode.
    long v = std::lrint(double(x) * 32767.0);
    return int16_t(std::clamp(v, -32767L, 32767L));
}

} // namespace

Pcm RenderMusicRange(double from, double to)
{
    from = std::max(0.0, from);
    double start = std::max(0.0, from - RunUp);
    // Times to frames: nearest, halves to even (llrint in the default rounding mode).
    int64_t first = std::llrint(start * MusicRate), keep = std::llrint(from * MusicRate),
            last = std::llrint(to * MusicRate);
    size_t frames = size_t(std::max<int64_t>(last - first, 0));
    std::vector<Note> score = ComposeScore();
    Bus dry = MakeBus(frames), verb = MakeBus(frames), echo = MakeBus(frames);
    RenderNotes(score, first, frames, dry, verb, echo);
    RunEcho(echo, first, dry, verb);
    RunReverb(verb, dry);
    HighPass(dry);
    for (size_t i = 0; i < frames; i++) {
        float g = MasterLevel * MasterGainAt(double(first + int64_t(i)) / MusicRate);
        dry.L[i] *= g;
        dry.R[i] *= g;
    }
    Limit(dry);
    Pcm pcm;
    pcm.Rate = MusicRate;
    pcm.Channels = 2;
    pcm.Samples.reserve(size_t(last - keep) * 2);
    for (int64_t f = keep; f < last; f++) {
        size_t i = size_t(f - first);
        pcm.Samples.push_back(ToSample(dry.L[i]));
        pcm.Samples.push_back(ToSample(dry.R[i]));
    }
    return pcm;
}

Pcm RenderMusic() { return RenderMusicRange(0.0, MusicSeconds); }
