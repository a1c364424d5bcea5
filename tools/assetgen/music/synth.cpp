// The synthesizer's blocks (see synth.h for the records and their units).
#include "tools/assetgen/music/synth.h"

#include <cmath>

// Generates and shapes sound one sample at a time, with the running state kept in small records
// that the caller passes in by reference. Oscillators and noise make the raw signal, and
// envelopes, filters and shapers are separate steps the caller chains over it. An oscillator
// computes its output from the stored phase and then advances it, so the starting phase is heard.
// The reverb needs a fixed order: ask for the memory size, set it up over that memory, then step
// it.
float NoteHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

float DbGain(float db) { return std::pow(10.0f, db / 20.0f); }

// ---- noise --------------------------------------------------------------------

uint32_t NoiseBits(Noise& n)
{
    uint32_t x = n.State;
    // These shifts map zero to zero and nonzero to nonzero, so a zero state would stay silent
    // forever.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n.State = x;
    return x;
}

// Reads the bits as signed and divides by 2^31: 0x40000000 gives 0.5 and 0x80000000 gives -1.
float NoiseStep(Noise& n) { return float(int32_t(NoiseBits(n))) * (1.0f / 2147483648.0f); }

Noise SeededNoise(uint32_t seed)
{
    // One round of a 32-bit mix so neighbouring seeds give unrelated streams.
    uint32_t x = seed * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    Noise n;
    // The mix is one-to-one, so exactly one seed lands on 0, which would lock the generator; that
    // seed gets a fixed state.
    n.State = x ? x : 0x1234567u;
    return n;
}

// ---- oscillators --------------------------------------------------------------

static float Advance(Osc& o, float hz)
{
    float dt = hz / o.Rate;
    o.Phase += dt;
    // Floor, unlike truncation, also wraps backwards: phase 0.1 with a step of -0.3 gives -0.2,
    // then 0.8.
    o.Phase -= std::floor(o.Phase);
    return dt;
}

// The polynomial band-limited step: the correction that rounds off a jump of
// 2 at phase 0 over one sample on each side (t in cycles, dt cycles per sample).
static float PolyBlep(float t, float dt)
{
    // Just after the jump the result is -(1 - t)^2, going from -1 to 0. With dt 0.1, t 0.05 gives
    // -0.25 and t 0.95 gives +0.25. A dt of 0 takes neither branch, so nothing divides by zero.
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

float SineStep(Osc& o, float hz)
{
    float v = std::sin(TwoPi * o.Phase);
    Advance(o, hz);
    return v;
}

float SawStep(Osc& o, float hz)
{
    // PolyBlep's windows need a positive width, while Advance still gets the signed frequency.
    float dt = std::fabs(hz) / o.Rate;
    float t = o.Phase;
    // The saw drops by 2 at the wrap, so the correction is subtracted; both sides of the edge meet
    // at 0.
    float v = 2.0f * t - 1.0f - PolyBlep(t, dt);
    Advance(o, hz);
    return v;
}

float PulseStep(Osc& o, float hz, float width)
{
    width = std::fmin(std::fmax(width, 0.02f), 0.98f);
    float dt = std::fabs(hz) / o.Rate;
    float t = o.Phase;
    float v = t < width ? 1.0f : -1.0f;
    v += PolyBlep(t, dt);
    // Shifts the phase so the falling edge lands on 0, where PolyBlep expects it: width 0.25 at t
    // 0.25 gives 1, which wraps to 0.
    float t2 = t + 1.0f - width;
    v -= PolyBlep(t2 - std::floor(t2), dt);
    Advance(o, hz);
    // The mean of the raw pulse is 2 * width - 1. At width 0.25 that is -0.5, so the levels become
    // 1.5 and -0.5.
    return v - (2.0f * width - 1.0f);
}

float TriangleStep(Osc& o, float hz)
{
    float v = 4.0f * std::fabs(o.Phase - 0.5f) - 1.0f;
    Advance(o, hz);
    return v;
}

float FmStep(Fm& f, float hz, float ratio, float index)
{
    float m = std::sin(TwoPi * f.Modulator.Phase);
    Advance(f.Modulator, hz * ratio);
    // The modulation is added only to the sine's argument, not to the stored phase, so it never
    // accumulates as drift.
    float v = std::sin(TwoPi * f.Carrier.Phase + index * m);
    Advance(f.Carrier, hz);
    return v;
}

// ---- envelope -----------------------------------------------------------------

// Per-sample multiplier that leaves 1% of a distance after `seconds`.
static float HundredthCoeff(float seconds, float rate)
{
    if (seconds <= 0)
        return 0;
    return std::exp(std::log(0.01f) / (seconds * rate));
}

float AdsrStep(Adsr& e, bool gate)
{
    // Both gate checks run before the switch, so the new stage acts in this same sample. Level is
    // left alone, so a retrigger during release climbs from where it is without a jump.
    if (gate && (e.Stage == EnvStage::Off || e.Stage == EnvStage::Release))
        e.Stage = EnvStage::Attack;
    if (!gate && e.Stage != EnvStage::Off && e.Stage != EnvStage::Release)
        e.Stage = EnvStage::Release;
    switch (e.Stage) {
    case EnvStage::Off:
        e.Level = 0;
        break;
    case EnvStage::Attack:
        // 0.005 s at 22050 Hz is 110.25 samples, so a rise from 0 is full on step 111. A zero
        // attack is full in one step.
        e.Level += e.Attack > 0 ? 1.0f / (e.Attack * e.Rate) : 1.0f;
        if (e.Level >= 1.0f) {
            e.Level = 1.0f;
            e.Stage = EnvStage::Decay;
        }
        break;
    case EnvStage::Decay: {
        float c = HundredthCoeff(e.Decay, e.Rate);
        e.Level = e.Sustain + (e.Level - e.Sustain) * c;
        // The exponential only approaches Sustain, so a small gap ends the stage. The test is
        // signed: a level already below Sustain ends it too.
        if (e.Level - e.Sustain < 1e-4f)
            e.Stage = EnvStage::Sustain;
        break;
    }
    case EnvStage::Sustain:
        e.Level = e.Sustain;
        break;
    case EnvStage::Release:
        e.Level *= HundredthCoeff(e.Release, e.Rate);
        // Starting from 1, this floor is reached after 2.5 times Release, as 0.01^2.5 is 1e-5.
        if (e.Level < 1e-5f) {
            e.Level = 0;
            e.Stage = EnvStage::Off;
        }
        break;
    }
    return e.Level;
}

float DecayCoeff(float t60, float rate)
{
    if (t60 <= 0)
        return 0;
    return std::exp(std::log(0.001f) / (t60 * rate));
}

// ---- filters ------------------------------------------------------------------

float FilterStep(Filter& f, float in, float cutoff, float resonance)
{
    // The tangent below grows without limit towards half the rate, so the cutoff stops short of
    // it.
    float fc = std::fmin(std::fmax(cutoff, 10.0f), 0.45f * f.Rate);
    float g = std::tan(3.14159265f * fc / f.Rate);
    // Damping k = 1/Q; kept above 0.04 so even "full" resonance has a bound.
    float k = 2.0f - 2.0f * std::fmin(std::fmax(resonance, 0.0f), 0.98f);
    // Solves the feedback loop algebraically, so the outputs need no one-sample delay. With g and
    // k positive the divisor stays above 1.
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = in - f.Ic2;
    float v1 = a1 * f.Ic1 + a2 * v3;
    float v2 = f.Ic2 + a2 * f.Ic1 + a3 * v3;
    // The states may change only after v1 and v2 are computed, because both use the old values.
    f.Ic1 = 2.0f * v1 - f.Ic1;
    f.Ic2 = 2.0f * v2 - f.Ic2;
    f.Low = v2;
    f.Band = v1;
    f.High = in - k * v1 - v2;
    switch (f.Mode) {
    case FilterMode::Low: return f.Low;
    case FilterMode::Band: return f.Band;
    case FilterMode::High: return f.High;
    // High is in - k * Band - Low, so this sum is the input minus its damped band part.
    case FilterMode::Notch: return f.Low + f.High;
    }
    return f.Low;
}

// Coefficients from the audio-EQ cookbook (bilinear transform with prewarping).
Biquad HighPassBiquad(float hz, float q, float rate)
{
    // Double precision matters at low frequencies, where the cosine is close to 1. The q must not
    // be 0.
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

Biquad LowPassBiquad(float hz, float q, float rate)
{
    double w = 2 * M_PI * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    Biquad b;
    // These coefficients give a gain of exactly 1 at 0 Hz, before rounding.
    b.B0 = float((1 - c) / 2 / a0);
    b.B1 = float((1 - c) / a0);
    b.B2 = b.B0;
    b.A1 = float(-2 * c / a0);
    b.A2 = float((1 - alpha) / a0);
    return b;
}

Biquad HighShelfBiquad(float hz, float q, float gainDb, float rate)
{
    // Dividing by 40 makes a the square root of the linear gain; the shelf reaches a * a at the
    // top and 1 at 0 Hz.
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

float BiquadStep(Biquad& b, float in)
{
    float out = b.B0 * in + b.Z1;
    // Z1 takes the old Z2, so it must be updated first.
    b.Z1 = b.B1 * in - b.A1 * out + b.Z2;
    b.Z2 = b.B2 * in - b.A2 * out;
    return out;
}

OnePole OnePoleAt(float hz, float rate)
{
    OnePole p;
    p.Coeff = std::exp(-TwoPi * hz / rate);
    return p;
}

float OnePoleStep(OnePole& p, float in)
{
    // With Coeff 0.9, a step from 0 to 1 gives 0.1 first.
    p.Z = in + (p.Z - in) * p.Coeff;
    return p.Z;
}

// ---- shaping ------------------------------------------------------------------

float SoftClip(float x)
{
    // Pade approximant of tanh, matched so it reaches exactly +-1 at +-3.
    if (x <= -3.0f)
        return -1.0f;
    if (x >= 3.0f)
        return 1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

float Drive(float x, float amount)
{
    if (amount <= 1.0f)
        return x;
    // Dividing by the clipped amount keeps 1 at 1, while quiet input is still boosted.
    return SoftClip(x * amount) / SoftClip(amount);
}

float Crush(float x, float levels) { return std::round(x * levels) / levels; }

void PanGains(float pan, float& left, float& right)
{
    // Maps pan to a quarter circle. The centre gives both sides a gain of 1; hard left gives about
    // 1.414 and 0.
    float a = (std::fmin(std::fmax(pan, -1.0f), 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    left = std::cos(a) * 1.41421356f;
    right = std::sin(a) * 1.41421356f;
}

// ---- time effects -------------------------------------------------------------

float DelayStep(Delay& d, float in, float delaySamples)
{
    // The read precedes the write, so a delay of 0 would fetch the oldest slot instead of the new
    // input.
    float ds = std::fmin(std::fmax(delaySamples, 1.0f), float(d.Size - 2));
    // With Size 10, Pos 2 and a delay of 3.5 this is -1.5, wrapped to 8.5: halfway between slots 8
    // and 9.
    float readPos = float(d.Pos) - ds;
    if (readPos < 0)
        readPos += float(d.Size);
    int i0 = int(readPos);
    float frac = readPos - float(i0);
    int i1 = i0 + 1 == d.Size ? 0 : i0 + 1;
    float out = d.Line[i0] + (d.Line[i1] - d.Line[i0]) * frac;
    d.Line[d.Pos] = in;
    if (++d.Pos == d.Size)
        d.Pos = 0;
    return out;
}

// Mutually prime line lengths in ms: the echoes never line up into a pitch.
static const float ReverbLineMs[ReverbLines] = {29.7f, 37.1f, 41.1f, 43.7f, 53.3f, 59.9f, 67.1f, 73.3f};
static const float DiffuseMs[4] = {4.7f, 3.6f, 12.7f, 9.3f};

int ReverbMemory(float rate)
{
    // Must add up the same len + 3 per line that ReverbInit hands out, or the last lines run past
    // the memory.
    int total = 0;
    for (float ms : ReverbLineMs)
        total += int(ms * rate / 1000.0f) + 3;
    for (float ms : DiffuseMs)
        total += int(ms * rate / 1000.0f) + 3;
    return total;
}

void ReverbInit(Reverb& r, float* memory, float rate, float t60, float dampHz)
{
    for (int i = 0; i < ReverbLines; i++) {
        int len = int(ReverbLineMs[i] * rate / 1000.0f);
        r.Lengths[i] = len;
        r.Lines[i] = Delay{memory, len + 3, 0};
        memory += len + 3;
        // Each pass through a line of len samples must lose len/(t60 rate) of 60 dB.
        r.Gains[i] = std::pow(10.0f, -3.0f * float(len) / (t60 * rate));
        r.Damp[i] = OnePoleAt(dampHz, rate);
    }
    for (int i = 0; i < 4; i++) {
        int len = int(DiffuseMs[i] * rate / 1000.0f);
        r.DiffuseLengths[i] = len;
        r.Diffuse[i] = Delay{memory, len + 3, 0};
        memory += len + 3;
    }
}

// Schroeder all-pass around a delay line: flat in level, smears phase.
static float AllPass(Delay& d, float in, int len, float g)
{
    // Adding Size keeps the index from going negative: Pos 2, len 5, Size 8 reads slot 5.
    float delayed = d.Line[(d.Pos - len + d.Size) % d.Size];
    float v = in + g * delayed;
    d.Line[d.Pos] = v;
    if (++d.Pos == d.Size)
        d.Pos = 0;
    return delayed - g * v;
}

void ReverbStep(Reverb& r, float inL, float inR, float& outL, float& outR)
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
    // Tapped before the mix overwrites v, so the output holds only what the lines stored earlier.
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
    // The three passes multiply the energy by 8; without this factor the feedback would grow.
    const float norm = 0.35355339f; // 1 / sqrt(8)
    for (int i = 0; i < ReverbLines; i++) {
        float in = (i % 2 ? inR : inL) + v[i] * norm * r.Gains[i];
        Delay& d = r.Lines[i];
        // Damping sits inside the loop, so highs fade further with each pass.
        d.Line[d.Pos] = OnePoleStep(r.Damp[i], in);
        if (++d.Pos == d.Size)
            d.Pos = 0;
    }
    outL *= 0.5f;
    outR *= 0.5f;
}
