// The disk intro's sounds: a 3.5" disk pushed into the drive, a loading
// command typed on a mechanical keyboard, and the drive loading it.
#include <cmath>

#include "tools/assetgen/effects/effects.h"
#include "tools/assetgen/music/synth.h"

namespace {

constexpr float Rate = float(EffectRate);

// A ringing click: a burst of noise exciting a resonant band-pass at hz that
// rings for `ring` seconds, plus the raw edge of the burst.
void Click(Stereo& s, double at, float hz, float ring, float level, float pan, Noise& nz)
{
    Filter body = FilterAt(Rate, FilterMode::Band), edge = FilterAt(Rate, FilterMode::High);
    int start = int(std::lrint(at * Rate)), len = int((ring * 6.0f + 0.005f) * Rate);
    for (int i = 0; i < len; i++) {
        float t = float(i) / Rate;
        float burst = NoiseStep(nz) * std::exp(-t / 0.0007f);
        float v = FilterStep(body, burst, hz, 0.9f) * std::exp(-t / ring) * 3.0f + FilterStep(edge, burst, 3000, 0.1f);
        Mix(s, start + i, v * level, pan);
    }
}

// A dull knock: a sine falling from 1.6 x hz onto hz, decaying over `decay` seconds.
void Thump(Stereo& s, double at, float hz, float decay, float level, float pan)
{
    Osc o = OscAt(Rate, 0.25f);
    int start = int(std::lrint(at * Rate)), len = int(decay * 6.0f * Rate);
    for (int i = 0; i < len; i++) {
        float t = float(i) / Rate;
        float v = SineStep(o, hz * (1.0f + 0.6f * std::exp(-t / 0.01f))) * std::exp(-t / decay);
        Mix(s, start + i, v * std::fmin(t / 0.0005f, 1.0f) * level, pan);
    }
}

// ---- the disk going in -------------------------------------------------------------

// Plastic sliding on plastic: band-passed noise with a grainy, uneven level,
// pushed harder towards the end; then the shutter spring, the latch
// clunking shut and the disk settling.
void Slide(Stereo& s, double from, double to, Noise& nz)
{
    Filter band = FilterAt(Rate, FilterMode::Band), scrape = FilterAt(Rate, FilterMode::Band);
    OnePole grain = OnePoleAt(40.0f, Rate);
    int a = int(std::lrint(from * Rate)), b = int(std::lrint(to * Rate));
    for (int i = a; i < b; i++) {
        float u = float(i - a) / float(b - a);
        float env = std::fmin(u / 0.1f, 1.0f) * (0.5f + 0.5f * u) * std::fmin((1.0f - u) / 0.05f, 1.0f);
        float g = 0.6f + 0.8f * std::fabs(OnePoleStep(grain, NoiseStep(nz) * 4.0f));
        float w = NoiseStep(nz);
        float v = FilterStep(band, w, 1400.0f + 900.0f * u, 0.45f) + 0.5f * FilterStep(scrape, w, 3300, 0.8f);
        Mix(s, i, v * env * g * 0.5f, -0.3f + 0.3f * u);
    }
}

} // namespace

Pcm MakeInsertDisk()
{
    Stereo s = MakeStereo(0.76);
    Noise nz = SeededNoise(3501);
    Slide(s, 0.02, 0.43, nz);
    Click(s, 0.30, 4600, 0.012f, 0.35f, -0.1f, nz); // the metal shutter catches and slides
    Click(s, 0.43, 2400, 0.02f, 0.7f, 0.0f, nz);    // shutter spring snaps
    Thump(s, 0.455, 95, 0.05f, 1.0f, 0.0f);         // the latch drops the disk onto the hub
    Click(s, 0.455, 700, 0.035f, 0.9f, 0.0f, nz);   // ... its plastic body
    Click(s, 0.53, 1800, 0.015f, 0.45f, 0.15f, nz); // the eject button pops out
    Thump(s, 0.535, 160, 0.02f, 0.3f, 0.15f);
    AddReverb(s, 0.35f, 0.18f, 5000);
    return ToPcm(s, -1.0f);
}

// ---- typing --------------------------------------------------------------------------

namespace {

// One key: the cap's click going down, its plastic ringing, the bottom-out
// thock, and the softer click of the spring bringing it back.
void KeyStroke(Stereo& s, double at, bool heavy, float pan, Noise& nz)
{
    float body = heavy ? 900.0f : 1500.0f + 700.0f * NoiseRoll(nz);
    float level = heavy ? 1.0f : 0.55f + 0.25f * NoiseRoll(nz);
    Click(s, at, body, heavy ? 0.03f : 0.018f, level, pan, nz);
    Thump(s, at + 0.004, heavy ? 120.0f : 190.0f + 70.0f * NoiseRoll(nz), heavy ? 0.04f : 0.022f, level * 0.8f, pan);
    double up = at + (heavy ? 0.16 : 0.07 + 0.04 * NoiseRoll(nz));
    Click(s, up, body * 1.2f, 0.01f, level * 0.35f, pan, nz);
    if (heavy) // the stabiliser wire of the long key rattles
        Click(s, at + 0.012, 3100, 0.04f, 0.3f, pan, nz);
}

} // namespace

Pcm MakeClavierEntry()
{
    Stereo s = MakeStereo(1.67);
    Noise nz = SeededNoise(6502);
    // L O A D " * " , 8 , 1 then Return: eleven keys at an uneven typing pace.
    double t = 0.04;
    for (int k = 0; k < 11; k++) {
        KeyStroke(s, t, false, -0.35f + 0.06f * float(k), nz);
        t += 0.075 + 0.055 * NoiseRoll(nz) + (k == 3 || k == 7 ? 0.05 : 0.0);
    }
    KeyStroke(s, t + 0.12, true, 0.4f, nz);
    AddReverb(s, 0.3f, 0.12f, 6000);
    return ToPcm(s, -1.0f);
}

// ---- the drive loading ---------------------------------------------------------------

namespace {

constexpr float Spin = 5.0f; // disk turns per second (300 rpm)

// The motor: a whine and its harmonics riding on rotation rumble, spinning
// up at the start and down at the end.
void Motor(Stereo& s, Noise& nz)
{
    Osc whine = OscAt(Rate), whine2 = OscAt(Rate), rot = OscAt(Rate);
    Filter rumble = FilterAt(Rate, FilterMode::Low);
    int n = Frames(s);
    for (int i = 0; i < n; i++) {
        float t = float(i) / Rate, left = float(n - i) / Rate;
        float speed = std::fmin(t / 0.6f, 1.0f) * std::fmin(left / 0.5f + 0.2f, 1.0f);
        float wobble = 1.0f + 0.01f * SineStep(rot, Spin * speed);
        float w = SineStep(whine, 420.0f * speed * wobble) * 0.3f + SineStep(whine2, 840.0f * speed * wobble) * 0.12f;
        float r = FilterStep(rumble, NoiseStep(nz), 180.0f, 0.5f) * (0.7f + 0.3f * wobble);
        Mix(s, i, (w * 0.25f + r * 0.9f) * std::fmin(speed * 1.5f, 1.0f) * 0.35f);
    }
}

// The head stepping one half-track: a tick with a metallic body and a knock.
void Step(Stereo& s, double at, float level, Noise& nz)
{
    Click(s, at, 850.0f + 150.0f * NoiseRoll(nz), 0.012f, level, 0.1f, nz);
    Thump(s, at, 150, 0.01f, level * 0.6f, 0.1f);
}

// Reading: the head on the turning disk grinds in sector bursts that swell
// with each revolution.
void Read(Stereo& s, double from, double to, Noise& nz)
{
    Filter band = FilterAt(Rate, FilterMode::Band), hiss = FilterAt(Rate, FilterMode::Band),
           dull = FilterAt(Rate, FilterMode::Low);
    Osc sector = OscAt(Rate), turn = OscAt(Rate), buzz = OscAt(Rate);
    int a = int(std::lrint(from * Rate)), b = int(std::lrint(to * Rate));
    for (int i = a; i < b; i++) {
        float t = float(i - a) / Rate, left = float(b - i) / Rate;
        float env = std::fmin(t / 0.02f, 1.0f) * std::fmin(left / 0.02f, 1.0f);
        float pulse = PulseStep(sector, Spin * 21.0f, 0.35f) > 0 ? 1.0f : 0.25f;
        float swell = 0.6f + 0.4f * SineStep(turn, Spin);
        float w = NoiseStep(nz);
        float v = FilterStep(band, w, 1300, 0.7f) * 0.9f + FilterStep(hiss, w, 4200, 0.4f) * 0.12f
            + SawStep(buzz, Spin * 42.0f) * 0.12f;
        v = FilterStep(dull, v, 3500, 0.1f);
        Mix(s, i, v * pulse * swell * env * 1.4f, 0.1f);
    }
}

} // namespace

Pcm MakeLoadDisk()
{
    Stereo s = MakeStereo(24.0);
    Noise nz = SeededNoise(1541);
    Motor(s, nz);
    // Finding track zero: the head knocks against its stop.
    for (int k = 0; k < 24; k++)
        Step(s, 0.75 + 0.016 * k, 0.9f + 0.1f * float(k % 2), nz);
    // Then reading, stepping and pausing, unevenly, until the end.
    double t = 1.5;
    while (t < 22.8) {
        double len = 0.6 + 2.2 * NoiseRoll(nz);
        Read(s, t, std::fmin(t + len, 23.2), nz);
        t += len + 0.03;
        int steps = NoiseRoll(nz) < 0.25f ? 6 + int(10 * NoiseRoll(nz)) : 2;
        for (int k = 0; k < steps; k++)
            Step(s, t + 0.012 * k, 0.65f, nz);
        t += 0.012 * steps + 0.05;
        if (NoiseRoll(nz) < 0.45f) // the drive thinks: motor only
            t += 0.25 + 1.1 * NoiseRoll(nz);
    }
    AddReverb(s, 0.4f, 0.12f, 5000);
    return ToPcm(s, -1.0f);
}
