// The score's instruments: one render procedure per voice, each a short loop
// over synth blocks held in locals. Levels are set so velocity 1 peaks near
// 0.5 on its own; the mix balances them.
#include <cmath>

#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/synth.h"

namespace {

// A per-note random stream: the same note always gets the same noise.
Noise NoteNoise(const Note& n, uint32_t salt)
{
    uint32_t seed = uint32_t(std::llrint(n.Time * 10000.0)) ^ (uint32_t(n.Instrument) << 24)
        ^ uint32_t(std::lrint(n.Pitch * 16.0f)) * 2654435761u ^ salt * 40503u;
    return SeededNoise(seed);
}

void Put(float* l, float* r, int i, float v)
{
    l[i] += v;
    r[i] += v;
}

// Six square oscillators at clangy ratios: the metal of hats and cymbals.
float MetalStep(Osc* o, float base)
{
    static const float ratios[6] = { 1.0f, 1.4471f, 1.6170f, 1.9265f, 2.5028f, 2.6637f };
    float v = 0;
    for (int k = 0; k < 6; k++)
        v += PulseStep(o[k], base * ratios[k], 0.5f);
    return v * (1.0f / 6.0f);
}

// ---- drums ---------------------------------------------------------------------

// Pitch: where the boom settles. Param: extra punch (0..1) of the pitch drop.
void RenderKick(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate, 0.25f);
    Noise nz = NoteNoise(n, 1);
    Filter click = FilterAt(rate, FilterMode::High);
    float end = NoteHz(n.Pitch), amp = 1, ac = DecayCoeff(0.5f + 0.4f * n.Length, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float hz = end + (120.0f + 120.0f * n.Param) * std::exp(-t / 0.028f) + 40.0f * std::exp(-t / 0.2f);
        float body = SineStep(o, hz) * amp;
        float c = FilterStep(click, NoiseStep(nz), 2500, 0.1f) * std::exp(-t / 0.004f) * 0.6f;
        amp *= ac;
        Put(l, r, i, Drive(body * 1.2f + c, 1.6f) * 0.42f * n.Velocity);
    }
}

// Param: 0 a tight snare, 1 a long, washy one.
void RenderSnare(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    Noise nz = NoteNoise(n, 2);
    Filter bp = FilterAt(rate, FilterMode::Band), hp = FilterAt(rate, FilterMode::High);
    float tone = 1, tc = DecayCoeff(0.12f, rate), sn = 1, sc = DecayCoeff(0.22f + 0.5f * n.Param, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float body = SineStep(o, 175.0f + 60.0f * std::exp(-t / 0.02f)) * tone;
        float w = NoiseStep(nz);
        float s = FilterStep(bp, w, 3200, 0.3f) * 0.9f + FilterStep(hp, w, 6000, 0.1f) * 0.5f;
        tone *= tc;
        sn *= sc;
        Put(l, r, i, (body * 0.55f + s * sn * 0.9f) * 1.1f * n.Velocity);
    }
}

// Param: decay seconds (0 gives a closed hat of 0.06 s).
void RenderHatWith(const Note& n, float* l, float* r, int frames, float rate, float t60)
{
    Osc metal[6];
    for (auto& o : metal)
        o = OscAt(rate);
    Noise nz = NoteNoise(n, 3);
    Filter hp = FilterAt(rate, FilterMode::High);
    float amp = 1, c = DecayCoeff(t60, rate);
    for (int i = 0; i < frames; i++) {
        float v = MetalStep(metal, 410.0f) * 0.5f + NoiseStep(nz) * 0.8f;
        v = FilterStep(hp, v, 6000, 0.2f) * amp;
        amp *= c;
        Put(l, r, i, v * 1.3f * n.Velocity);
    }
}

void RenderHat(const Note& n, float* l, float* r, int frames, float rate)
{
    RenderHatWith(n, l, r, frames, rate, n.Param > 0 ? n.Param : 0.06f);
}

void RenderOpenHat(const Note& n, float* l, float* r, int frames, float rate)
{
    RenderHatWith(n, l, r, frames, rate, n.Param > 0 ? n.Param : 0.45f);
}

// Param: decay seconds (default 2.2). Two noise streams make it wide.
void RenderCrash(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc metal[6];
    for (auto& o : metal)
        o = OscAt(rate);
    Noise nl = NoteNoise(n, 4), nr = NoteNoise(n, 5);
    Filter hl = FilterAt(rate, FilterMode::High), hr = FilterAt(rate, FilterMode::High);
    float amp = 1, c = DecayCoeff(n.Param > 0 ? n.Param : 2.2f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float m = MetalStep(metal, 520.0f + 80.0f * std::exp(-t / 0.05f)) * 0.4f;
        float cut = 3000.0f + 3000.0f * std::exp(-t / 0.3f);
        float a = amp * (0.6f + 0.4f * std::exp(-t / 0.05f)) * 0.5f * n.Velocity;
        l[i] += FilterStep(hl, NoiseStep(nl) + m, cut, 0.15f) * a;
        r[i] += FilterStep(hr, NoiseStep(nr) + m, cut, 0.15f) * a;
        amp *= c;
    }
}

// Pitch: the tom's note; it starts a fifth above and falls onto it.
void RenderTom(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    Noise nz = NoteNoise(n, 6);
    Filter lp = FilterAt(rate, FilterMode::Low);
    float hz = NoteHz(n.Pitch), amp = 1, c = DecayCoeff(0.6f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float v = SineStep(o, hz * (1.0f + 0.5f * std::exp(-t / 0.04f)));
        float hit = FilterStep(lp, NoiseStep(nz), 1500, 0.2f) * std::exp(-t / 0.015f);
        amp *= c;
        Put(l, r, i, Drive(v * amp + hit * 0.5f, 1.5f) * 0.55f * n.Velocity);
    }
}

void RenderShaker(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nz = NoteNoise(n, 7);
    Filter bp = FilterAt(rate, FilterMode::Band);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float env = std::fmin(t / 0.012f, 1.0f) * std::exp(-std::fmax(t - 0.012f, 0.0f) / 0.035f);
        Put(l, r, i, FilterStep(bp, NoiseStep(nz), 6000, 0.4f) * env * 0.4f * n.Velocity);
    }
}

// Three quick bursts and a short room: the hand clap.
void RenderClap(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nz = NoteNoise(n, 8);
    Filter bp = FilterAt(rate, FilterMode::Band);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float env = 0;
        for (int k = 0; k < 3; k++) {
            float u = t - 0.011f * float(k);
            if (u >= 0)
                env = std::fmax(env, std::exp(-u / 0.006f));
        }
        if (t > 0.022f)
            env = std::fmax(env, 0.55f * std::exp(-(t - 0.022f) / 0.09f));
        Put(l, r, i, FilterStep(bp, NoiseStep(nz), 1300, 0.35f) * env * 1.1f * n.Velocity);
    }
}

// ---- the chip voices -----------------------------------------------------------------

// Param: pulse width (default 0.25). Vibrato creeps in after a held moment.
void RenderChipLead(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate), lfo = OscAt(rate);
    Adsr env = EnvAt(rate, 0.004f, 0.15f, 0.65f, 0.06f);
    float width = n.Param > 0 ? n.Param : 0.25f;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float vib = SineStep(lfo, 5.8f) * 0.22f * std::fmin(std::fmax(t - 0.18f, 0.0f) / 0.25f, 1.0f);
        float v = PulseStep(o, NoteHz(n.Pitch + vib), width);
        float e = AdsrStep(env, t < n.Length);
        // Sixteen volume steps, as the old sound chips had.
        Put(l, r, i, v * Crush(e, 15.0f) * 0.2f * n.Velocity);
    }
}

// A plucked 12.5% pulse for the fast arpeggios. Param: decay seconds (default 0.22).
void RenderChipArp(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    float amp = 1, c = DecayCoeff(n.Param > 0 ? n.Param : 0.22f, rate), hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float gate = float(i) / rate < n.Length ? 1.0f : 0.0f;
        Put(l, r, i, PulseStep(o, hz, 0.125f) * Crush(amp, 15.0f) * gate * 0.42f * n.Velocity);
        amp *= c;
    }
}

// A four-bit triangle, stepped like the chips' bass channel.
void RenderChipBass(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    float hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float gate = t < n.Length ? 1.0f : std::fmax(0.0f, 1.0f - (t - n.Length) / 0.01f);
        Put(l, r, i, Crush(TriangleStep(o, hz), 7.5f) * gate * 0.28f * n.Velocity);
    }
}

// Sample-and-hold noise clocked at hz: the chips' noise channel.
float ChipNoise(Noise& nz, float& held, float& clock, float hz, float rate)
{
    clock += hz / rate;
    if (clock >= 1.0f) {
        clock -= std::floor(clock);
        held = NoiseStep(nz) > 0 ? 1.0f : -1.0f;
    }
    return held;
}

void RenderChipKick(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float hz = 50.0f + 180.0f * std::exp(-t / 0.025f);
        float env = std::exp(-t / 0.09f);
        Put(l, r, i, Crush(TriangleStep(o, hz), 7.5f) * env * 0.75f * n.Velocity);
    }
}

void RenderChipSnare(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nz = NoteNoise(n, 9);
    Osc o = OscAt(rate);
    float held = 0, clock = 0;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float v = ChipNoise(nz, held, clock, 9000.0f - 5000.0f * std::fmin(t / 0.15f, 1.0f), rate);
        float tone = TriangleStep(o, 220.0f * std::exp(-t / 0.05f) + 90.0f) * std::exp(-t / 0.03f);
        Put(l, r, i, (v * Crush(std::exp(-t / 0.07f), 15.0f) * 0.35f + tone * 0.4f) * n.Velocity);
    }
}

// Param: 0 closed, 1 open.
void RenderChipHat(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nz = NoteNoise(n, 10);
    float held = 0, clock = 0, tau = 0.018f + 0.1f * n.Param;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float v = ChipNoise(nz, held, clock, 16000.0f, rate);
        Put(l, r, i, v * Crush(std::exp(-t / tau), 15.0f) * 0.2f * n.Velocity);
    }
}

// ---- basses --------------------------------------------------------------------------

// Two detuned saws and a sine an octave down through a driven low-pass.
// Param: accent 0..1 (filter opening). Mod: drive (default 3).
void RenderSawBass(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate), b = OscAt(rate, 0.37f), s = OscAt(rate);
    Filter lp = FilterAt(rate, FilterMode::Low);
    Adsr env = EnvAt(rate, 0.003f, 0.2f, 0.8f, 0.05f);
    float hz = NoteHz(n.Pitch), drive = n.Mod > 0 ? n.Mod : 3.0f;
    float sub = hz * 0.5f >= 40.0f ? hz * 0.5f : hz; // an octave down unless it would fall below hearing weight
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float v = SawStep(a, hz * 1.003f) + SawStep(b, hz * 0.997f) + SineStep(s, sub) * 1.2f;
        float cut = 160.0f + (700.0f + 2200.0f * n.Param) * std::exp(-t / 0.11f);
        v = FilterStep(lp, v * 0.5f, cut, 0.45f);
        Put(l, r, i, Drive(v, drive) * AdsrStep(env, t < n.Length) * 0.4f * n.Velocity);
    }
}

// A squelching resonant saw. Param: accent 0..1, Mod: slide in semitones from the previous note.
void RenderAcidBass(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate);
    Filter lp = FilterAt(rate, FilterMode::Low);
    Adsr env = EnvAt(rate, 0.002f, 0.15f, 0.7f, 0.03f);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float p = n.Pitch - n.Mod * std::exp(-t / 0.03f);
        float cut = 220.0f + (500.0f + 2600.0f * n.Param) * std::exp(-t / 0.12f);
        float v = FilterStep(lp, SawStep(a, NoteHz(p)) * 0.5f, cut, 0.86f + 0.08f * n.Param);
        Put(l, r, i, Drive(v, 2.0f) * AdsrStep(env, t < n.Length) * 0.5f * n.Velocity);
    }
}

// A round sine bass with a little warmth.
void RenderSub(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    Adsr env = EnvAt(rate, 0.01f, 0.3f, 0.85f, 0.12f);
    float hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        Put(l, r, i, Drive(SineStep(o, hz), 1.4f) * AdsrStep(env, t < n.Length) * 0.35f * n.Velocity);
    }
}

// ---- pads and drones -----------------------------------------------------------------

// Five detuned saws spread across the stereo field, low-passed.
// Param: cutoff Hz (default 1400). Mod: pump period in seconds (0: none), the
// level ducking on every beat as if a kick pressed it down.
void RenderPad(const Note& n, float* l, float* r, int frames, float rate)
{
    static const float detune[5] = { 0.0f, 0.09f, -0.09f, 0.17f, -0.17f };
    static const float spread[5] = { 0.0f, -0.7f, 0.7f, -0.35f, 0.35f };
    Osc o[5];
    float gl[5], gr[5], hz[5];
    for (int k = 0; k < 5; k++) {
        o[k] = OscAt(rate, 0.21f * float(k));
        PanGains(spread[k], gl[k], gr[k]);
        hz[k] = NoteHz(n.Pitch + detune[k]);
    }
    Osc lfo = OscAt(rate, float(std::fmod(n.Time * 0.13, 1.0)));
    Filter fl = FilterAt(rate, FilterMode::Low), fr = FilterAt(rate, FilterMode::Low);
    Adsr env = EnvAt(rate, std::fmin(0.5f, n.Length * 0.4f), 0.5f, 0.9f, 1.1f);
    float cutoff = n.Param > 0 ? n.Param : 1400.0f;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float sl = 0, sr = 0;
        for (int k = 0; k < 5; k++) {
            float v = SawStep(o[k], hz[k]);
            sl += v * gl[k];
            sr += v * gr[k];
        }
        float cut = cutoff * (1.0f + 0.25f * SineStep(lfo, 0.21f));
        float e = AdsrStep(env, t < n.Length) * 0.065f * n.Velocity;
        if (n.Mod > 0) {
            float ph = std::fmod(t, n.Mod) / n.Mod;
            e *= 1.0f - 0.65f * std::exp(-ph * 9.0f);
        }
        l[i] += FilterStep(fl, sl, cut, 0.2f) * e;
        r[i] += FilterStep(fr, sr, cut, 0.2f) * e;
    }
}

// Bowed saws with vibrato that glide Param semitones over the note: the rising strings.
void RenderStrings(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate), b = OscAt(rate, 0.5f), lfo = OscAt(rate);
    Filter fl = FilterAt(rate, FilterMode::Low), fr = FilterAt(rate, FilterMode::Low);
    Adsr env = EnvAt(rate, std::fmin(1.2f, n.Length * 0.5f), 0.5f, 1.0f, 0.6f);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float p = n.Pitch + n.Param * std::fmin(t / n.Length, 1.0f) + 0.12f * SineStep(lfo, 5.3f);
        float va = SawStep(a, NoteHz(p + 0.06f)), vb = SawStep(b, NoteHz(p - 0.06f));
        float e = AdsrStep(env, t < n.Length) * 0.22f * n.Velocity;
        l[i] += FilterStep(fl, va * 0.8f + vb * 0.2f, 2200, 0.25f) * e;
        r[i] += FilterStep(fr, vb * 0.8f + va * 0.2f, 2200, 0.25f) * e;
    }
}

// A low, slowly breathing drone: detuned saws through a resonant low-pass
// whose cutoff wanders. Param: cutoff centre Hz (default 400).
void RenderDrone(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate), b = OscAt(rate, 0.3f), c = OscAt(rate, 0.6f), lfo = OscAt(rate);
    Filter fl = FilterAt(rate, FilterMode::Low), fr = FilterAt(rate, FilterMode::Low);
    Adsr env = EnvAt(rate, std::fmin(1.5f, n.Length * 0.3f), 1.0f, 1.0f, 1.5f);
    float hz = NoteHz(n.Pitch), centre = n.Param > 0 ? n.Param : 400.0f;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float va = SawStep(a, hz * 1.004f), vb = SawStep(b, hz * 0.996f), vc = SawStep(c, hz * 2.002f);
        float cut = centre * (1.0f + 0.6f * SineStep(lfo, 0.17f));
        float e = AdsrStep(env, t < n.Length) * 0.2f * n.Velocity;
        l[i] += Drive(FilterStep(fl, va + vc * 0.4f, cut, 0.55f), 1.8f) * e;
        r[i] += Drive(FilterStep(fr, vb + vc * 0.4f, cut * 1.1f, 0.55f), 1.8f) * e;
    }
}

// Two high sines a few Hz apart, beating, with a slow wobble: the eerie whine.
void RenderWhine(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate), b = OscAt(rate), lfo = OscAt(rate);
    Adsr env = EnvAt(rate, std::fmin(2.0f, n.Length * 0.4f), 1.0f, 1.0f, 1.5f);
    float hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float w = 1.0f + 0.004f * SineStep(lfo, 0.7f);
        float e = AdsrStep(env, t < n.Length) * 0.12f * n.Velocity;
        l[i] += SineStep(a, hz * w) * e;
        r[i] += SineStep(b, hz * w + 3.1f) * e;
    }
}

// ---- melodic voices ------------------------------------------------------------------

// An FM bell: inharmonic modulator (3.5) whose brightness dies faster than
// the tone. Param: decay seconds (default 3).
void RenderBell(const Note& n, float* l, float* r, int frames, float rate)
{
    Fm f = FmAt(rate);
    Osc hum = OscAt(rate);
    float hz = NoteHz(n.Pitch), amp = 1, c = DecayCoeff(n.Param > 0 ? n.Param : 3.0f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float v = FmStep(f, hz, 3.5f, 0.4f + 3.5f * std::exp(-t / 0.25f)) + 0.3f * SineStep(hum, hz * 0.5f);
        float attack = std::fmin(t / 0.002f, 1.0f);
        Put(l, r, i, v * amp * attack * 0.3f * n.Velocity);
        amp *= c;
    }
}

// A soft glassy lead: triangle plus a gently modulated sine, vibrato, echo-friendly.
void RenderGlassLead(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc tri = OscAt(rate), lfo = OscAt(rate);
    Fm f = FmAt(rate);
    Adsr env = EnvAt(rate, 0.015f, 0.5f, 0.55f, 0.35f);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float vib = 0.18f * SineStep(lfo, 4.8f) * std::fmin(std::fmax(t - 0.25f, 0.0f) / 0.4f, 1.0f);
        float hz = NoteHz(n.Pitch + vib);
        float v = TriangleStep(tri, hz) * 0.6f + FmStep(f, hz, 2.0f, 0.3f + 1.2f * std::exp(-t / 0.15f)) * 0.5f;
        Put(l, r, i, v * AdsrStep(env, t < n.Length) * 0.45f * n.Velocity);
    }
}

// The climax lead: two detuned saws and a square an octave down, filter
// opening on each note, a touch of drive. Param: brightness 0..1.
void RenderSawLead(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate), b = OscAt(rate, 0.5f), s = OscAt(rate), lfo = OscAt(rate);
    Filter fl = FilterAt(rate, FilterMode::Low);
    Adsr env = EnvAt(rate, 0.006f, 0.3f, 0.8f, 0.15f);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float vib = 0.2f * SineStep(lfo, 5.5f) * std::fmin(std::fmax(t - 0.2f, 0.0f) / 0.3f, 1.0f);
        float hz = NoteHz(n.Pitch + vib);
        float v = SawStep(a, hz * 1.004f) + SawStep(b, hz * 0.996f) + PulseStep(s, hz * 0.5f, 0.5f) * 0.5f;
        float cut = 1200.0f + 1800.0f * n.Param + 2500.0f * std::exp(-t / 0.18f);
        v = FilterStep(fl, v * 0.4f, cut, 0.3f);
        Put(l, r, i, Drive(v, 1.6f) * AdsrStep(env, t < n.Length) * 0.4f * n.Velocity);
    }
}

// A plucked pulse with a closing filter. Param: decay seconds (default 0.7).
void RenderPluck(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    Filter lp = FilterAt(rate, FilterMode::Low);
    float hz = NoteHz(n.Pitch), amp = 1, c = DecayCoeff(n.Param > 0 ? n.Param : 0.7f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float v = FilterStep(lp, PulseStep(o, hz, 0.3f), 250.0f + 3200.0f * std::exp(-t / 0.07f), 0.35f);
        Put(l, r, i, v * amp * std::fmin(t / 0.001f, 1.0f) * 0.45f * n.Velocity);
        amp *= c;
    }
}

// A music box tine: the fundamental rings, a bright inharmonic partial dies
// quickly, the two channels a hair apart so it shimmers.
void RenderMusicBox(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc fl = OscAt(rate), fr = OscAt(rate, 0.1f), p2 = OscAt(rate), p3 = OscAt(rate);
    float hz = NoteHz(n.Pitch), amp = 1, c = DecayCoeff(2.2f, rate), a3 = 1, c3 = DecayCoeff(0.25f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float att = std::fmin(t / 0.0015f, 1.0f);
        float shared = SineStep(p2, hz * 2.0f) * 0.25f * amp + SineStep(p3, hz * 5.43f) * 0.45f * a3;
        float e = att * 0.36f * n.Velocity;
        l[i] += (SineStep(fl, hz) * amp + shared) * e;
        r[i] += (SineStep(fr, hz * 1.0012f) * amp + shared) * e;
        amp *= c;
        a3 *= c3;
    }
}

// A small choir: three detuned, vibrating voices through vowel formants.
// Param: vowel, 0 "oo" .. 1 "ah".
void RenderChoir(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc v[3], vib[3];
    for (int k = 0; k < 3; k++) {
        v[k] = OscAt(rate, 0.33f * float(k));
        vib[k] = OscAt(rate, 0.27f * float(k));
    }
    Noise nz = NoteNoise(n, 11);
    Filter fm[2][3];
    for (auto& ch : fm)
        for (auto& f : ch)
            f = FilterAt(rate, FilterMode::Band);
    float vowel = n.Param;
    float f1 = 330.0f + (760.0f - 330.0f) * vowel, f2 = 700.0f + (1150.0f - 700.0f) * vowel,
          f3 = 2400.0f + 400.0f * vowel;
    Adsr env = EnvAt(rate, std::fmin(0.5f, n.Length * 0.4f), 0.4f, 0.9f, 0.8f);
    static const float cents[3] = { 0.0f, 0.11f, -0.12f };
    static const float rates[3] = { 5.1f, 5.6f, 4.7f };
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float src[2] = { 0, 0 };
        for (int k = 0; k < 3; k++) {
            float s = SawStep(v[k], NoteHz(n.Pitch + cents[k] + 0.15f * SineStep(vib[k], rates[k])));
            src[0] += s * (k == 2 ? 0.4f : 1.0f);
            src[1] += s * (k == 1 ? 0.4f : 1.0f);
        }
        float breath = NoiseStep(nz) * 0.15f;
        float out[2];
        for (int ch = 0; ch < 2; ch++) {
            float x = src[ch] * 0.4f + breath;
            out[ch] = FilterStep(fm[ch][0], x, f1, 0.8f) + FilterStep(fm[ch][1], x, f2, 0.8f) * 0.6f
                + FilterStep(fm[ch][2], x, f3, 0.8f) * 0.25f;
        }
        float e = AdsrStep(env, t < n.Length) * 0.24f * n.Velocity;
        l[i] += out[0] * e;
        r[i] += out[1] * e;
    }
}

// ---- effects voices ------------------------------------------------------------------

// Lub-dub: two distorted thumps a fifth of a second apart.
void RenderHeartbeat(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    Filter lp = FilterAt(rate, FilterMode::Low);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float u = t < 0.2f ? t : t - 0.2f;
        float level = t < 0.2f ? 1.0f : 0.7f;
        float hz = NoteHz(n.Pitch) * (1.0f + 0.8f * std::exp(-u / 0.03f));
        float v = SineStep(o, hz) * std::exp(-u / 0.07f) * level;
        Put(l, r, i, FilterStep(lp, Drive(v, 4.0f), 700, 0.3f) * 0.55f * n.Velocity);
    }
}

// A short digital fault. Param: kind 0..2 (crushed buzz, noise spit, falling
// bleep); the pitch sets its colour.
void RenderGlitch(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nz = NoteNoise(n, 12);
    Osc o = OscAt(rate);
    float held = 0, clock = 0, hz = NoteHz(n.Pitch);
    int kind = int(n.Param) % 3;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float gate = t < n.Length ? 1.0f : 0.0f;
        float v;
        if (kind == 0)
            v = Crush(PulseStep(o, hz, 0.3f) * 0.7f + NoiseStep(nz) * 0.3f, 3.0f);
        else if (kind == 1)
            v = ChipNoise(nz, held, clock, hz * 8.0f, rate);
        else
            v = Crush(SineStep(o, hz * std::exp(-t / 0.02f) + 200.0f), 4.0f);
        Put(l, r, i, v * gate * 0.3f * n.Velocity);
    }
}

// The big hit: a falling sub boom, a burst of noise closing down, and a
// clang pitched at the note. Param: size 0..1 (longer, darker).
void RenderImpact(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc boom = OscAt(rate, 0.25f);
    Fm clang;
    clang.Carrier = OscAt(rate);
    clang.Modulator = OscAt(rate);
    Noise nl = NoteNoise(n, 13), nr = NoteNoise(n, 14);
    Filter fl = FilterAt(rate, FilterMode::Low), fr = FilterAt(rate, FilterMode::Low);
    float size = n.Param, hz = NoteHz(n.Pitch);
    float bc = DecayCoeff(0.6f + 2.4f * size, rate), bamp = 1;
    float cc = DecayCoeff(1.8f + 1.5f * size, rate), camp = 1;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float b = SineStep(boom, 40.0f + 90.0f * std::exp(-t / 0.06f)) * bamp;
        float c = FmStep(clang, hz, 1.414f, 5.0f * std::exp(-t / 0.3f) + 0.5f) * camp * 0.35f;
        float cut = 350.0f + 7000.0f * std::exp(-t / (0.07f + 0.08f * size));
        float ne = std::exp(-t / (0.12f + 0.2f * size)) * 0.9f;
        float sl = b + c + FilterStep(fl, NoiseStep(nl), cut, 0.2f) * ne;
        float sr = b + c + FilterStep(fr, NoiseStep(nr), cut, 0.2f) * ne;
        bamp *= bc;
        camp *= cc;
        l[i] += Drive(sl, 2.2f) * 0.62f * n.Velocity;
        r[i] += Drive(sr, 2.2f) * 0.62f * n.Velocity;
    }
}

// Noise through a rising band-pass and a saw climbing Param semitones
// (default 24), swelling to the end of the gate and stopping dead there.
void RenderRiser(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nl = NoteNoise(n, 15), nr = NoteNoise(n, 16);
    Filter bl = FilterAt(rate, FilterMode::Band), br = FilterAt(rate, FilterMode::Band);
    Osc s = OscAt(rate);
    float climb = n.Param > 0 ? n.Param : 24.0f;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float u = std::fmin(t / n.Length, 1.0f);
        float cut = 200.0f * std::pow(30.0f, u);
        float tone = SawStep(s, NoteHz(n.Pitch + climb * u)) * 0.25f;
        float gate = t < n.Length ? 1.0f : std::fmax(0.0f, 1.0f - (t - n.Length) / 0.004f);
        float e = u * u * gate * 0.5f * n.Velocity;
        l[i] += (FilterStep(bl, NoiseStep(nl), cut, 0.6f) + tone) * e;
        r[i] += (FilterStep(br, NoiseStep(nr), cut * 1.05f, 0.6f) + tone) * e;
    }
}

// A reversed swell: breathy noise and a fifth chord growing exponentially
// to the end of the gate, then cut.
void RenderSwell(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nz = NoteNoise(n, 17);
    Filter lp = FilterAt(rate, FilterMode::Low), tl = FilterAt(rate, FilterMode::Low);
    Osc a = OscAt(rate), b = OscAt(rate, 0.4f), c = OscAt(rate, 0.7f);
    float hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float u = std::fmin(t / n.Length, 1.0f);
        float e = std::exp(6.0f * (u - 1.0f)) * (t < n.Length ? 1.0f : 0.0f);
        float tone = SawStep(a, hz) + SawStep(b, hz * 1.5f) * 0.7f + SawStep(c, hz * 2.003f) * 0.5f;
        float v = FilterStep(lp, NoiseStep(nz), 400.0f + 5000.0f * u * u, 0.3f)
            + FilterStep(tl, tone * 0.5f, 300.0f + 2500.0f * u, 0.3f);
        Put(l, r, i, v * e * 0.5f * n.Velocity);
    }
}

// Hissing static whose band climbs from Param Hz to Mod Hz over the note,
// with sparse crackles.
void RenderNoiseBed(const Note& n, float* l, float* r, int frames, float rate)
{
    Noise nl = NoteNoise(n, 18), nr = NoteNoise(n, 19), dice = NoteNoise(n, 20);
    Filter bl = FilterAt(rate, FilterMode::Band), br = FilterAt(rate, FilterMode::Band);
    Adsr env = EnvAt(rate, 0.3f, 0.5f, 1.0f, 0.4f);
    float from = n.Param > 0 ? n.Param : 800.0f, to = n.Mod > 0 ? n.Mod : 4000.0f;
    float crackle = 0;
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float u = std::fmin(t / n.Length, 1.0f);
        float cut = from * std::pow(to / from, u);
        if ((NoiseBits(dice) & 2047u) == 0)
            crackle = NoiseStep(dice) * 1.5f;
        crackle *= 0.9f;
        float e = AdsrStep(env, t < n.Length) * 0.35f * n.Velocity;
        l[i] += (FilterStep(bl, NoiseStep(nl), cut, 0.3f) + crackle) * e;
        r[i] += (FilterStep(br, NoiseStep(nr), cut, 0.3f) + crackle) * e;
    }
}

// A brass-like chord stab: saws with a filter that snaps shut.
void RenderStab(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc a = OscAt(rate), b = OscAt(rate, 0.3f), c = OscAt(rate, 0.6f);
    Filter fl = FilterAt(rate, FilterMode::Low), fr = FilterAt(rate, FilterMode::Low);
    float hz = NoteHz(n.Pitch), amp = 1, k = DecayCoeff(1.2f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float va = SawStep(a, hz * 1.005f), vb = SawStep(b, hz * 0.995f), vc = SawStep(c, hz);
        float cut = 500.0f + 5000.0f * std::exp(-t / 0.12f);
        float e = amp * std::fmin(t / 0.002f, 1.0f) * 0.4f * n.Velocity;
        l[i] += Drive(FilterStep(fl, va + vc * 0.5f, cut, 0.3f) * 0.6f, 1.5f) * e;
        r[i] += Drive(FilterStep(fr, vb + vc * 0.5f, cut, 0.3f) * 0.6f, 1.5f) * e;
        amp *= k;
    }
}

// A bat's chirps: three quick downward FM sweeps high up.
void RenderSqueak(const Note& n, float* l, float* r, int frames, float rate)
{
    Fm f = FmAt(rate);
    float hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float u = std::fmod(t, 0.07f);
        float e = t < 0.21f ? std::sin(3.14159265f * u / 0.07f) : 0.0f;
        float v = FmStep(f, hz * (1.3f - 4.0f * u), 1.5f, 1.5f);
        Put(l, r, i, v * e * e * 0.2f * n.Velocity);
    }
}

// A wet organic blip: a sine bubble whose pitch leaps up as it pops.
void RenderBlip(const Note& n, float* l, float* r, int frames, float rate)
{
    Fm f = FmAt(rate);
    float hz = NoteHz(n.Pitch);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float p = hz * (1.0f + 1.5f * (1.0f - std::exp(-t / 0.03f)));
        float v = FmStep(f, p, 1.0f, 1.2f * std::exp(-t / 0.05f));
        Put(l, r, i, v * std::exp(-t / 0.06f) * std::fmin(t / 0.002f, 1.0f) * 0.3f * n.Velocity);
    }
}

// The body of a heavy blow: a sine falling from 120 Hz onto the note (kept
// above 40 Hz, where the master high-pass leaves it whole), a dull thud of
// low-passed noise under its attack, driven towards a square so small
// speakers hear its overtones. Louder than the other voices: under a whole
// hit it must still move the low end once the limiter has taken the click's
// peak. Param: seconds it rings (default 0.9).
void RenderThump(const Note& n, float* l, float* r, int frames, float rate)
{
    Osc o = OscAt(rate);
    Noise nz = NoteNoise(n, 21);
    Filter lp = FilterAt(rate, FilterMode::Low);
    float end = NoteHz(n.Pitch), amp = 1, c = DecayCoeff(n.Param > 0 ? n.Param : 0.9f, rate);
    for (int i = 0; i < frames; i++) {
        float t = float(i) / rate;
        float hz = end + (120.0f - end) * std::exp(-t / 0.05f);
        float thud = FilterStep(lp, NoiseStep(nz), 140.0f, 0.3f) * std::exp(-t / 0.03f);
        float v = SineStep(o, hz) * amp * std::fmin(t / 0.002f, 1.0f) + thud * 1.5f;
        amp *= c;
        Put(l, r, i, Drive(v, 2.5f) * 0.8f * n.Velocity);
    }
}

} // namespace

// One row per voice, in the order of the Voice enumeration.
const VoiceInfo Voices[] = {
    { Voice::Kick, RenderKick, 0.6f, 0.05f, 0.0f },
    { Voice::Snare, RenderSnare, 0.7f, 0.25f, 0.0f },
    { Voice::Hat, RenderHat, 0.3f, 0.05f, 0.0f },
    { Voice::OpenHat, RenderOpenHat, 1.0f, 0.1f, 0.0f },
    { Voice::Crash, RenderCrash, 3.0f, 0.2f, 0.0f },
    { Voice::Tom, RenderTom, 0.8f, 0.3f, 0.0f },
    { Voice::Shaker, RenderShaker, 0.2f, 0.1f, 0.0f },
    { Voice::Clap, RenderClap, 0.5f, 0.35f, 0.0f },
    { Voice::ChipLead, RenderChipLead, 0.15f, 0.1f, 0.25f },
    { Voice::ChipArp, RenderChipArp, 0.05f, 0.05f, 0.1f },
    { Voice::ChipBass, RenderChipBass, 0.02f, 0.0f, 0.0f },
    { Voice::ChipKick, RenderChipKick, 0.3f, 0.0f, 0.0f },
    { Voice::ChipSnare, RenderChipSnare, 0.4f, 0.1f, 0.0f },
    { Voice::ChipHat, RenderChipHat, 0.3f, 0.0f, 0.0f },
    { Voice::SawBass, RenderSawBass, 0.2f, 0.0f, 0.0f },
    { Voice::AcidBass, RenderAcidBass, 0.15f, 0.05f, 0.1f },
    { Voice::Sub, RenderSub, 0.4f, 0.0f, 0.0f },
    { Voice::Pad, RenderPad, 3.0f, 0.4f, 0.05f },
    { Voice::Strings, RenderStrings, 1.8f, 0.4f, 0.0f },
    { Voice::Drone, RenderDrone, 4.0f, 0.3f, 0.0f },
    { Voice::Whine, RenderWhine, 4.0f, 0.5f, 0.0f },
    { Voice::Bell, RenderBell, 4.0f, 0.45f, 0.3f },
    { Voice::GlassLead, RenderGlassLead, 1.2f, 0.35f, 0.35f },
    { Voice::SawLead, RenderSawLead, 0.5f, 0.25f, 0.25f },
    { Voice::Pluck, RenderPluck, 1.5f, 0.3f, 0.2f },
    { Voice::MusicBox, RenderMusicBox, 3.0f, 0.45f, 0.15f },
    { Voice::Choir, RenderChoir, 2.4f, 0.55f, 0.0f },
    { Voice::Heartbeat, RenderHeartbeat, 0.7f, 0.15f, 0.0f },
    { Voice::Glitch, RenderGlitch, 0.01f, 0.1f, 0.2f },
    { Voice::Impact, RenderImpact, 4.5f, 0.45f, 0.0f },
    { Voice::Riser, RenderRiser, 0.02f, 0.2f, 0.0f },
    { Voice::Swell, RenderSwell, 0.01f, 0.1f, 0.0f },
    { Voice::NoiseBed, RenderNoiseBed, 1.5f, 0.2f, 0.0f },
    { Voice::Stab, RenderStab, 2.0f, 0.35f, 0.15f },
    { Voice::Squeak, RenderSqueak, 0.3f, 0.3f, 0.3f },
    { Voice::Blip, RenderBlip, 0.5f, 0.3f, 0.3f },
    { Voice::Thump, RenderThump, 1.2f, 0.0f, 0.0f },
};
static_assert(sizeof Voices / sizeof Voices[0] == size_t(Voice::Count), "one row per voice");
