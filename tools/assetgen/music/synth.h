// The generator's small synthesizer: each block is a plain record stepped one
// sample at a time by a free function. Blocks carry their own sample rate so
// the music (22050 Hz) and the effects (44100 Hz) share them. Nothing here
// allocates: delay and reverb lines live in memory the caller owns.
// The steps are defined inline below the declarations: they sit in the inner
// loops of every voice, and both generator libraries use them.
#pragma once
#include <cmath>
#include <cstdint>

constexpr float TwoPi = 6.28318530718f;

// MIDI note number (69 = A4 = 440 Hz; fractions bend) to Hz.
float NoteHz(float note);
// Decibels to a linear gain.
float DbGain(float db);

// ---- noise --------------------------------------------------------------------
struct Noise
{
    uint32_t State = 0x9E3779B9u; // xorshift32 state; never 0
};
float NoiseStep(Noise& n);        // white, uniform in [-1, 1)
uint32_t NoiseBits(Noise& n);     // the raw 32-bit step, for dice
Noise SeededNoise(uint32_t seed); // any seed, 0 included

// ---- oscillators --------------------------------------------------------------
struct Osc
{
    float Phase = 0;    // position in the cycle, 0..1
    float Rate = 22050; // samples per second
};
float SineStep(Osc& o, float hz);
float SawStep(Osc& o, float hz);                // falling edge band-limited (polyBLEP), -1..1
float PulseStep(Osc& o, float hz, float width); // width: high part of the cycle, 0..1; DC removed
float TriangleStep(Osc& o, float hz);           // naive: its harmonics fall fast enough

// Two-operator phase modulation: a sine carrier at hz whose phase is pushed by
// a sine modulator at hz * ratio, index in radians of peak phase deviation.
struct Fm
{
    Osc Carrier;
    Osc Modulator;
};
float FmStep(Fm& f, float hz, float ratio, float index);

// ---- envelope -----------------------------------------------------------------
enum class EnvStage : uint8_t
{
    Off,
    Attack,
    Decay,
    Sustain,
    Release
};
// Attack rises linearly from the current level to 1. Decay and release are
// exponential: decay covers 99% of the way from 1 to Sustain in Decay seconds,
// release falls to 1% of its starting level in Release seconds, then stops.
struct Adsr
{
    float Attack = 0.005f; // seconds from 0 to full
    float Decay = 0.1f;    // seconds to 99% of the way down to Sustain
    float Sustain = 0.7f;  // level while the gate is held, 0..1
    float Release = 0.2f;  // seconds to fall to 1% of the level at release
    float Rate = 22050;    // samples per second
    EnvStage Stage = EnvStage::Off;
    float Level = 0; // current output, 0..1
};
// Gate true holds the note; the first step with gate true starts the attack,
// the first with gate false starts the release.
float AdsrStep(Adsr& e, bool gate);

// A percussive exponential decay: 1 at the start, 0.001 (-60 dB) after T60 seconds.
float DecayCoeff(float t60, float rate); // multiplier per sample

// ---- filters ------------------------------------------------------------------
enum class FilterMode : uint8_t
{
    Low,
    Band,
    High,
    Notch
};
// Trapezoidal state-variable filter (zero-delay feedback): unconditionally
// stable for any cutoff below Nyquist and any resonance below 1, so sweeps and
// screaming resonance cannot blow up.
struct Filter
{
    FilterMode Mode = FilterMode::Low;
    float Rate = 22050;                // samples per second
    float Ic1 = 0, Ic2 = 0;            // integrator states
    float Low = 0, Band = 0, High = 0; // the three outputs of the last step
};
// cutoff in Hz (clamped to 10 Hz .. 0.45 x rate), resonance 0..1 (0.98 is a
// near-whistle, Q 25). Returns the output of the record's Mode.
float FilterStep(Filter& f, float in, float cutoff, float resonance);

// Direct-form biquad for fixed tone shaping (master high-pass, loudness weighting).
struct Biquad
{
    float B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0; // normalised coefficients (a0 = 1)
    float Z1 = 0, Z2 = 0;                         // transposed direct form II state
};
Biquad HighPassBiquad(float hz, float q, float rate);
Biquad LowPassBiquad(float hz, float q, float rate);
Biquad HighShelfBiquad(float hz, float q, float gainDb, float rate);
float BiquadStep(Biquad& b, float in);

// One-pole low-pass, for smoothing and gentle damping.
struct OnePole
{
    float Coeff = 0; // feedback per sample, 0..1 (0 = no smoothing)
    float Z = 0;     // last output
};
OnePole OnePoleAt(float hz, float rate);
float OnePoleStep(OnePole& p, float in);

// ---- shaping ------------------------------------------------------------------
float SoftClip(float x);            // tanh-like, exactly +-1 beyond +-3
float Drive(float x, float amount); // soft clip after amount x gain; an input of 1 stays 1
float Crush(float x, float levels); // quantise to that many steps per unit
// Constant-power placement: pan -1 (left) .. 1 (right).
void PanGains(float pan, float& left, float& right);

// ---- time effects -------------------------------------------------------------
// A delay line over memory the caller owns (Size floats).
struct Delay
{
    float* Line = nullptr; // Size samples
    int Size = 0;
    int Pos = 0; // next write position
};
// Writes in, returns the sample written delaySamples ago (fractional,
// linear interpolation; clamped to 1 .. Size - 2).
float DelayStep(Delay& d, float in, float delaySamples);

// Stereo reverb: eight delay lines mixed through a Hadamard matrix (a feedback
// delay network), each line damped, so the tail is dense and never rings.
constexpr int ReverbLines = 8;
struct Reverb
{
    Delay Lines[ReverbLines];
    int Lengths[ReverbLines] = {}; // samples
    float Gains[ReverbLines] = {}; // feedback per pass, from the decay time
    OnePole Damp[ReverbLines];     // high-frequency loss per pass
    Delay Diffuse[4];              // input all-passes that smear the attack
    int DiffuseLengths[4] = {};    // samples
};
// Floats of memory a reverb needs at this rate (lines and diffusers).
int ReverbMemory(float rate);
// Sets a reverb up over memory (ReverbMemory floats, zeroed): t60 seconds of
// tail, damping the cutoff (Hz) of the losses per pass.
void ReverbInit(Reverb& r, float* memory, float rate, float t60, float dampHz);
void ReverbStep(Reverb& r, float inL, float inR, float& outL, float& outR);

// ---- definitions ------------------------------------------------------------------

inline float NoteHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

inline float DbGain(float db) { return std::pow(10.0f, db / 20.0f); }

// ---- noise --------------------------------------------------------------------

inline uint32_t NoiseBits(Noise& n)
{
    uint32_t x = n.State;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n.State = x;
    return x;
}

// A dice roll in [0, 1) from the noise stream.
inline float NoiseRoll(Noise& n) { return float(NoiseBits(n) >> 8) * (1.0f / 16777216.0f); }

inline float NoiseStep(Noise& n) { return float(int32_t(NoiseBits(n))) * (1.0f / 2147483648.0f); }

inline Noise SeededNoise(uint32_t seed)
{
    // One round of a 32-bit mix so neighbouring seeds give unrelated streams.
    uint32_t x = seed * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    Noise n;
    n.State = x ? x : 0x1234567u;
    return n;
}

// ---- oscillators --------------------------------------------------------------

inline float Advance(Osc& o, float hz)
{
    float dt = hz / o.Rate;
    o.Phase += dt;
    o.Phase -= std::floor(o.Phase);
    return dt;
}

// The polynomial band-limited step: the correction that rounds off a jump of
// 2 at phase 0 over one sample on each side (t in cycles, dt cycles per sample).
inline float PolyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

inline float SineStep(Osc& o, float hz)
{
    float v = std::sin(TwoPi * o.Phase);
    Advance(o, hz);
    return v;
}

inline float SawStep(Osc& o, float hz)
{
    float dt = std::fabs(hz) / o.Rate;
    float t = o.Phase;
    float v = 2.0f * t - 1.0f - PolyBlep(t, dt);
    Advance(o, hz);
    return v;
}

inline float PulseStep(Osc& o, float hz, float width)
{
    width = std::fmin(std::fmax(width, 0.02f), 0.98f);
    float dt = std::fabs(hz) / o.Rate;
    float t = o.Phase;
    float v = t < width ? 1.0f : -1.0f;
    v += PolyBlep(t, dt);
    float t2 = t + 1.0f - width;
    v -= PolyBlep(t2 - std::floor(t2), dt);
    Advance(o, hz);
    return v - (2.0f * width - 1.0f);
}

inline float TriangleStep(Osc& o, float hz)
{
    float v = 4.0f * std::fabs(o.Phase - 0.5f) - 1.0f;
    Advance(o, hz);
    return v;
}

inline float FmStep(Fm& f, float hz, float ratio, float index)
{
    float m = std::sin(TwoPi * f.Modulator.Phase);
    Advance(f.Modulator, hz * ratio);
    float v = std::sin(TwoPi * f.Carrier.Phase + index * m);
    Advance(f.Carrier, hz);
    return v;
}

// ---- envelope -----------------------------------------------------------------

// Per-sample multiplier that leaves 1% of a distance after `seconds`.
inline float HundredthCoeff(float seconds, float rate)
{
    if (seconds <= 0)
        return 0;
    return std::exp(std::log(0.01f) / (seconds * rate));
}

inline float AdsrStep(Adsr& e, bool gate)
{
    if (gate && (e.Stage == EnvStage::Off || e.Stage == EnvStage::Release))
        e.Stage = EnvStage::Attack;
    if (!gate && e.Stage != EnvStage::Off && e.Stage != EnvStage::Release)
        e.Stage = EnvStage::Release;
    switch (e.Stage) {
    case EnvStage::Off:
        e.Level = 0;
        break;
    case EnvStage::Attack:
        e.Level += e.Attack > 0 ? 1.0f / (e.Attack * e.Rate) : 1.0f;
        if (e.Level >= 1.0f) {
            e.Level = 1.0f;
            e.Stage = EnvStage::Decay;
        }
        break;
    case EnvStage::Decay: {
        float c = HundredthCoeff(e.Decay, e.Rate);
        e.Level = e.Sustain + (e.Level - e.Sustain) * c;
        if (e.Level - e.Sustain < 1e-4f)
            e.Stage = EnvStage::Sustain;
        break;
    }
    case EnvStage::Sustain:
        e.Level = e.Sustain;
        break;
    case EnvStage::Release:
        e.Level *= HundredthCoeff(e.Release, e.Rate);
        if (e.Level < 1e-5f) {
            e.Level = 0;
            e.Stage = EnvStage::Off;
        }
        break;
    }
    return e.Level;
}

inline float DecayCoeff(float t60, float rate)
{
    if (t60 <= 0)
        return 0;
    return std::exp(std::log(0.001f) / (t60 * rate));
}

// ---- filters ------------------------------------------------------------------

inline float FilterStep(Filter& f, float in, float cutoff, float resonance)
{
    float fc = std::fmin(std::fmax(cutoff, 10.0f), 0.45f * f.Rate);
    float g = std::tan(3.14159265f * fc / f.Rate);
    // Damping k = 1/Q; kept above 0.04 so even "full" resonance has a bound.
    float k = 2.0f - 2.0f * std::fmin(std::fmax(resonance, 0.0f), 0.98f);
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = in - f.Ic2;
    float v1 = a1 * f.Ic1 + a2 * v3;
    float v2 = f.Ic2 + a2 * f.Ic1 + a3 * v3;
    f.Ic1 = 2.0f * v1 - f.Ic1;
    f.Ic2 = 2.0f * v2 - f.Ic2;
    f.Low = v2;
    f.Band = v1;
    f.High = in - k * v1 - v2;
    switch (f.Mode) {
    case FilterMode::Low:
        return f.Low;
    case FilterMode::Band:
        return f.Band;
    case FilterMode::High:
        return f.High;
    case FilterMode::Notch:
        return f.Low + f.High;
    }
    return f.Low;
}

// Coefficients from the audio-EQ cookbook (bilinear transform with prewarping).
inline Biquad HighPassBiquad(float hz, float q, float rate)
{
    double w = 2 * M_PI * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    Biquad b;
    b.B0 = float((1 + c) / 2 / a0);
    b.B1 = float(-(1 + c) / a0);
    b.B2 = b.B0;
    b.A1 = float(-2 * c / a0);
    b.A2 = float((1 - alpha) / a0);
    return b;
}

inline Biquad LowPassBiquad(float hz, float q, float rate)
{
    double w = 2 * M_PI * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    Biquad b;
    b.B0 = float((1 - c) / 2 / a0);
    b.B1 = float((1 - c) / a0);
    b.B2 = b.B0;
    b.A1 = float(-2 * c / a0);
    b.A2 = float((1 - alpha) / a0);
    return b;
}

inline Biquad HighShelfBiquad(float hz, float q, float gainDb, float rate)
{
    double a = std::pow(10.0, gainDb / 40.0), w = 2 * M_PI * hz / rate;
    double c = std::cos(w), alpha = std::sin(w) / (2 * q), sa = 2 * std::sqrt(a) * alpha;
    double a0 = (a + 1) - (a - 1) * c + sa;
    Biquad b;
    b.B0 = float(a * ((a + 1) + (a - 1) * c + sa) / a0);
    b.B1 = float(-2 * a * ((a - 1) + (a + 1) * c) / a0);
    b.B2 = float(a * ((a + 1) + (a - 1) * c - sa) / a0);
    b.A1 = float(2 * ((a - 1) - (a + 1) * c) / a0);
    b.A2 = float(((a + 1) - (a - 1) * c - sa) / a0);
    return b;
}

inline float BiquadStep(Biquad& b, float in)
{
    float out = b.B0 * in + b.Z1;
    b.Z1 = b.B1 * in - b.A1 * out + b.Z2;
    b.Z2 = b.B2 * in - b.A2 * out;
    return out;
}

inline OnePole OnePoleAt(float hz, float rate)
{
    OnePole p;
    p.Coeff = std::exp(-TwoPi * hz / rate);
    return p;
}

inline float OnePoleStep(OnePole& p, float in)
{
    p.Z = in + (p.Z - in) * p.Coeff;
    return p.Z;
}

// ---- shaping ------------------------------------------------------------------

inline float SoftClip(float x)
{
    // Pade approximant of tanh, matched so it reaches exactly +-1 at +-3.
    if (x <= -3.0f)
        return -1.0f;
    if (x >= 3.0f)
        return 1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

inline float Drive(float x, float amount)
{
    if (amount <= 1.0f)
        return x;
    return SoftClip(x * amount) / SoftClip(amount);
}

inline float Crush(float x, float levels) { return std::round(x * levels) / levels; }

inline void PanGains(float pan, float& left, float& right)
{
    float a = (std::fmin(std::fmax(pan, -1.0f), 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    left = std::cos(a) * 1.41421356f;
    right = std::sin(a) * 1.41421356f;
}

// ---- time effects -------------------------------------------------------------

inline float DelayStep(Delay& d, float in, float delaySamples)
{
    float ds = std::fmin(std::fmax(delaySamples, 1.0f), float(d.Size - 2));
    float readPos = float(d.Pos) - ds;
    if (readPos < 0)
        readPos += float(d.Size);
    int i0 = int(readPos); // readPos >= 0: truncation is the floor the interpolation wants
    float frac = readPos - float(i0);
    int i1 = i0 + 1 == d.Size ? 0 : i0 + 1;
    float out = d.Line[i0] + (d.Line[i1] - d.Line[i0]) * frac;
    d.Line[d.Pos] = in;
    if (++d.Pos == d.Size)
        d.Pos = 0;
    return out;
}

// Mutually prime line lengths in ms: the echoes never line up into a pitch.
inline constexpr float ReverbLineMs[ReverbLines] = { 29.7f, 37.1f, 41.1f, 43.7f, 53.3f, 59.9f, 67.1f, 73.3f };
inline constexpr float DiffuseMs[4] = { 4.7f, 3.6f, 12.7f, 9.3f };

inline int ReverbMemory(float rate)
{
    int total = 0;
    for (float ms : ReverbLineMs)
        total += int(ms * rate / 1000.0f) + 3;
    for (float ms : DiffuseMs)
        total += int(ms * rate / 1000.0f) + 3;
    return total;
}

inline void ReverbInit(Reverb& r, float* memory, float rate, float t60, float dampHz)
{
    for (int i = 0; i < ReverbLines; i++) {
        int len = int(ReverbLineMs[i] * rate / 1000.0f);
        r.Lengths[i] = len;
        r.Lines[i] = Delay { memory, len + 3, 0 };
        memory += len + 3;
        // Each pass through a line of len samples must lose len/(t60 rate) of 60 dB.
        r.Gains[i] = std::pow(10.0f, -3.0f * float(len) / (t60 * rate));
        r.Damp[i] = OnePoleAt(dampHz, rate);
    }
    for (int i = 0; i < 4; i++) {
        int len = int(DiffuseMs[i] * rate / 1000.0f);
        r.DiffuseLengths[i] = len;
        r.Diffuse[i] = Delay { memory, len + 3, 0 };
        memory += len + 3;
    }
}

// Schroeder all-pass around a delay line: flat in level, smears phase.
inline float AllPass(Delay& d, float in, int len, float g)
{
    float delayed = d.Line[(d.Pos - len + d.Size) % d.Size];
    float v = in + g * delayed;
    d.Line[d.Pos] = v;
    if (++d.Pos == d.Size)
        d.Pos = 0;
    return delayed - g * v;
}

inline void ReverbStep(Reverb& r, float inL, float inR, float& outL, float& outR)
{
    inL = AllPass(r.Diffuse[0], inL, r.DiffuseLengths[0], 0.6f);
    inL = AllPass(r.Diffuse[2], inL, r.DiffuseLengths[2], 0.5f);
    inR = AllPass(r.Diffuse[1], inR, r.DiffuseLengths[1], 0.6f);
    inR = AllPass(r.Diffuse[3], inR, r.DiffuseLengths[3], 0.5f);
    float v[ReverbLines];
    for (int i = 0; i < ReverbLines; i++) {
        Delay& d = r.Lines[i];
        v[i] = d.Line[(d.Pos - r.Lengths[i] + d.Size) % d.Size];
    }
    outL = v[0] + v[2] + v[4] + v[6];
    outR = v[1] + v[3] + v[5] + v[7];
    // Fast Walsh-Hadamard transform: an orthogonal mix, so energy is kept and
    // only the per-line gains decide the decay.
    for (int h = 1; h < ReverbLines; h *= 2)
        for (int i = 0; i < ReverbLines; i += 2 * h)
            for (int j = i; j < i + h; j++) {
                float a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
    const float norm = 0.35355339f; // 1 / sqrt(8)
    for (int i = 0; i < ReverbLines; i++) {
        float in = (i % 2 ? inR : inL) + v[i] * norm * r.Gains[i];
        Delay& d = r.Lines[i];
        d.Line[d.Pos] = OnePoleStep(r.Damp[i], in);
        if (++d.Pos == d.Size)
            d.Pos = 0;
    }
    outL *= 0.5f;
    outR *= 0.5f;
}

// ---- blocks set up for a sample rate --------------------------------------------

inline Osc OscAt(float rate, float phase = 0)
{
    Osc o;
    o.Rate = rate;
    o.Phase = phase;
    return o;
}

inline Filter FilterAt(float rate, FilterMode mode)
{
    Filter f;
    f.Rate = rate;
    f.Mode = mode;
    return f;
}

inline Adsr EnvAt(float rate, float a, float d, float s, float r)
{
    Adsr e;
    e.Rate = rate;
    e.Attack = a;
    e.Decay = d;
    e.Sustain = s;
    e.Release = r;
    return e;
}

inline Fm FmAt(float rate)
{
    Fm f;
    f.Carrier = OscAt(rate);
    f.Modulator = OscAt(rate);
    return f;
}
