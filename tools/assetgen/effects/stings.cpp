// The show's last two sounds: a television switched off, and the horror sting.
#include <cmath>

#include "tools/assetgen/effects/effects.h"
#include "tools/assetgen/music/synth.h"

namespace {

constexpr float Rate = float(EffectRate);

} // namespace

// The CRT going off: the switch's click, the thump of the picture
// collapsing (with its falling zip), the line transformer's 15.6 kHz whine
// fading, and static crackling off the glass.
Pcm MakeTurnOffTV()
{
    Stereo s = MakeStereo(2.0);
    Noise nz = SeededNoise(1957);
    int n = Frames(s);
    Filter click = FilterAt(Rate, FilterMode::Band), edge = FilterAt(Rate, FilterMode::High),
           low = FilterAt(Rate, FilterMode::Low);
    Filter crackle = FilterAt(Rate, FilterMode::High), hiss = FilterAt(Rate, FilterMode::High);
    Osc thump = OscAt(Rate, 0.25f), zip = OscAt(Rate), whine = OscAt(Rate), whine2 = OscAt(Rate);
    float spark = 0;
    for (int i = 0; i < n; i++) {
        float t = float(i) / Rate;
        float w = NoiseStep(nz);
        float c = (FilterStep(click, w, 3500, 0.85f) * 2.0f + FilterStep(edge, w, 2000, 0.1f)) * std::exp(-t / 0.004f);
        float u = std::fmax(t - 0.006f, 0.0f);
        float th = SineStep(thump, 38.0f + 45.0f * std::exp(-u / 0.05f)) * std::exp(-u / 0.18f) * (t > 0.006f);
        th += FilterStep(low, w, 250, 0.3f) * std::exp(-u / 0.06f) * 0.8f;
        float z = SineStep(zip, 90.0f + 2400.0f * std::exp(-u / 0.04f)) * std::exp(-u / 0.12f) * 0.25f;
        float fade = std::exp(-t / 0.55f);
        float wh = (SineStep(whine, 15625.0f - 400.0f * t) * 0.35f + SineStep(whine2, 7812.0f - 200.0f * t) * 0.08f)
            * fade * std::fmin(t / 0.01f, 1.0f);
        // Crackles: sparse sparks, thinning out as the charge drains.
        float density = 0.012f * std::exp(-t / 0.6f);
        if (NoiseRoll(nz) < density)
            spark = (NoiseRoll(nz) - 0.5f) * 2.0f * std::exp(-t / 0.9f);
        spark *= 0.8f;
        float cr = FilterStep(crackle, spark, 1500, 0.2f) + FilterStep(hiss, w, 6000, 0.1f) * 0.05f * fade;
        Mix(s, i, c * 0.7f + th + z, 0.0f);
        s.L[size_t(i)] += wh * 0.5f + cr * 0.6f;
        s.R[size_t(i)] += wh * 0.5f - cr * 0.6f;
    }
    AddReverb(s, 0.5f, 0.15f, 7000);
    return ToPcm(s, -2.5f);
}

// A dissonant low hit (a cluster with a tritone, a boom and a clang), a
// shriek of strings rising a semitone and a tritone apart, and a long dark
// tail of rumble and reverb.
Pcm MakeHorror()
{
    Stereo s = MakeStereo(4.5);
    Noise nz = SeededNoise(666);
    int n = Frames(s);
    static const float cluster[4] = { 65.41f, 69.30f, 92.50f, 98.00f }; // C2, C#2, F#2, G2
    Osc low[4], shriek[3], vib[3], boom = OscAt(Rate, 0.25f);
    for (int k = 0; k < 4; k++)
        low[k] = OscAt(Rate, 0.17f * float(k));
    for (int k = 0; k < 3; k++) {
        shriek[k] = OscAt(Rate, 0.3f * float(k));
        vib[k] = OscAt(Rate, 0.21f * float(k));
    }
    Fm clang;
    clang.Carrier = OscAt(Rate);
    clang.Modulator = OscAt(Rate);
    Filter lpL = FilterAt(Rate, FilterMode::Low), lpR = FilterAt(Rate, FilterMode::Low),
           burst = FilterAt(Rate, FilterMode::Low);
    Filter shL = FilterAt(Rate, FilterMode::Band), shR = FilterAt(Rate, FilterMode::Band),
           rumble = FilterAt(Rate, FilterMode::Low);
    static const float ratios[3] = { 1.0f, 1.0595f, 1.4142f };
    static const float rates[3] = { 6.3f, 7.1f, 5.7f };
    for (int i = 0; i < n; i++) {
        float t = float(i) / Rate;
        // The hit.
        float cl = 0;
        for (int k = 0; k < 4; k++)
            cl += SawStep(low[k], cluster[k]);
        float cut = 200.0f + 2500.0f * std::exp(-t / 0.15f);
        float hitEnv = std::exp(-t / 1.1f);
        float hl = Drive(FilterStep(lpL, cl * 0.5f, cut, 0.4f), 3.0f) * hitEnv;
        float hr = Drive(FilterStep(lpR, cl * 0.5f, cut * 1.1f, 0.4f), 3.0f) * hitEnv;
        float b = SineStep(boom, 34.0f + 60.0f * std::exp(-t / 0.08f)) * std::exp(-t / 0.7f) * 1.2f;
        float nb
            = FilterStep(burst, NoiseStep(nz), 300.0f + 6000.0f * std::exp(-t / 0.05f), 0.2f) * std::exp(-t / 0.15f);
        float cg = FmStep(clang, 110.0f, 1.414f, 4.0f * std::exp(-t / 0.4f)) * std::exp(-t / 1.4f) * 0.35f;
        // The shriek: 0.25 s to about 2.3 s, climbing from 700 Hz to 2.5 kHz.
        float u = t - 0.25f, sh[2] = { 0, 0 };
        if (u > 0) {
            float climb = 700.0f * std::pow(2500.0f / 700.0f, std::fmin(u / 1.7f, 1.0f));
            float env
                = std::fmin(u / 1.2f, 1.0f) * std::fmin(u / 1.2f, 1.0f) * std::exp(-std::fmax(u - 1.7f, 0.0f) / 0.25f);
            for (int k = 0; k < 3; k++) {
                float v = SawStep(shriek[k], climb * ratios[k] * (1.0f + 0.02f * SineStep(vib[k], rates[k])));
                sh[k % 2] += v;
                sh[(k + 1) % 2] += v * 0.5f;
            }
            sh[0] = FilterStep(shL, sh[0], climb * 1.5f, 0.5f) * env * 0.6f;
            sh[1] = FilterStep(shR, sh[1], climb * 1.6f, 0.5f) * env * 0.6f;
        }
        // The tail: a rumble that dies slowly.
        float ru
            = FilterStep(rumble, NoiseStep(nz), 120, 0.6f) * std::fmin(t / 0.3f, 1.0f) * std::exp(-t / 2.0f) * 1.5f;
        float common = b + nb * 0.6f + cg + ru;
        s.L[size_t(i)] += hl * 0.5f + common + sh[0];
        s.R[size_t(i)] += hr * 0.5f + common + sh[1];
    }
    AddReverb(s, 3.5f, 0.6f, 3000);
    return ToPcm(s, -2.5f);
}
