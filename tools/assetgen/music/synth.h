// The generator's small synthesizer: each block is a plain record stepped one
// sample at a time by a free function. Blocks carry their own sample rate so
// the music (22050 Hz) and the effects (44100 Hz) share them. Nothing here
// allocates: delay and reverb lines live in memory the caller owns.
#pragma once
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
float SawStep(Osc& o, float hz);               // falling edge band-limited (polyBLEP), -1..1
float PulseStep(Osc& o, float hz, float width); // width: high part of the cycle, 0..1; DC removed
float TriangleStep(Osc& o, float hz);          // naive: its harmonics fall fast enough

// Two-operator phase modulation: a sine carrier at hz whose phase is pushed by
// a sine modulator at hz * ratio, index in radians of peak phase deviation.
struct Fm
{
    Osc Carrier;
    Osc Modulator;
};
float FmStep(Fm& f, float hz, float ratio, float index);

// ---- envelope -----------------------------------------------------------------
enum class EnvStage : uint8_t { Off, Attack, Decay, Sustain, Release };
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
    float Level = 0;       // current output, 0..1
};
// Gate true holds the note; the first step with gate true starts the attack,
// the first with gate false starts the release.
float AdsrStep(Adsr& e, bool gate);

// A percussive exponential decay: 1 at the start, 0.001 (-60 dB) after T60 seconds.
float DecayCoeff(float t60, float rate); // multiplier per sample

// ---- filters ------------------------------------------------------------------
enum class FilterMode : uint8_t { Low, Band, High, Notch };
// Trapezoidal state-variable filter (zero-delay feedback): unconditionally
// stable for any cutoff below Nyquist and any resonance below 1, so sweeps and
// screaming resonance cannot blow up.
struct Filter
{
    FilterMode Mode = FilterMode::Low;
    float Rate = 22050; // samples per second
    float Ic1 = 0, Ic2 = 0; // integrator states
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
float SoftClip(float x);               // tanh-like, exactly +-1 beyond +-3
float Drive(float x, float amount);     // soft clip after amount x gain; an input of 1 stays 1
float Crush(float x, float levels);     // quantise to that many steps per unit
// Constant-power placement: pan -1 (left) .. 1 (right).
void PanGains(float pan, float& left, float& right);

// ---- time effects -------------------------------------------------------------
// A delay line over memory the caller owns (Size floats).
struct Delay
{
    float* Line = nullptr; // Size samples
    int Size = 0;
    int Pos = 0;           // next write position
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
    int Lengths[ReverbLines] = {};     // samples
    float Gains[ReverbLines] = {};     // feedback per pass, from the decay time
    OnePole Damp[ReverbLines];         // high-frequency loss per pass
    Delay Diffuse[4];                  // input all-passes that smear the attack
    int DiffuseLengths[4] = {};        // samples
};
// Floats of memory a reverb needs at this rate (lines and diffusers).
int ReverbMemory(float rate);
// Sets a reverb up over memory (ReverbMemory floats, zeroed): t60 seconds of
// tail, damping the cutoff (Hz) of the losses per pass.
void ReverbInit(Reverb& r, float* memory, float rate, float t60, float dampHz);
void ReverbStep(Reverb& r, float inL, float inR, float& outL, float& outR);
