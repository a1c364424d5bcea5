// The effect catalogue and the helpers every effect shares.
#include "tools/assetgen/effects/effects.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/music/synth.h"

// Builds each effect as silent float frames that makers add sound into, then converts it once to
// 16-bit samples. Levels are free while building, since ToPcm measures the peak of the finished
// mix, so reverb has to be added before it. The catalogue ties each file name to its maker and to
// a flag choosing Ogg or WAV.
Stereo MakeStereo(double seconds)
{
    // lrint: nearest, halves to even.
    size_t frames = size_t(std::lrint(seconds * EffectRate));
    return Stereo { std::vector<float>(frames), std::vector<float>(frames) };
}

int Frames(const Stereo& s) { return int(s.L.size()); }

void Mix(Stereo& s, int i, float v, float pan)
{
    if (i < 0 || i >= Frames(s))
        return;
    float gl, gr;
    PanGains(pan, gl, gr);
    s.L[size_t(i)] += v * gl;
    s.R[size_t(i)] += v * gr;
}

void AddReverb(Stereo& s, float t60, float wet, float dampHz)
{
    // ReverbInit gets a bare pointer into this buffer, so it is sized for the same rate and must
    // outlive the loop.
    std::vector<float> memory(static_cast<size_t>(ReverbMemory(float(EffectRate))));
    Reverb r;
    ReverbInit(r, memory.data(), float(EffectRate), t60, dampHz);
    for (size_t i = 0; i < s.L.size(); i++) {
        float ol, orr;
        ReverbStep(r, s.L[i], s.R[i], ol, orr);
        s.L[i] += ol * wet;
        s.R[i] += orr * wet;
    }
}

Pcm ToPcm(const Stereo& s, float peakDb)
{
    // No sub-sonic weight: a gentle high-pass at 25 Hz first.
    Stereo h = s;
    for (std::vector<float>* ch : { &h.L, &h.R }) {
        Biquad b = HighPassBiquad(25.0f, 0.707f, float(EffectRate));
        for (float& x : *ch)
            x = BiquadStep(b, x);
    }
    // The tiny floor keeps silence from dividing by zero.
    float peak = 1e-9f;
    for (size_t i = 0; i < h.L.size(); i++)
        peak = std::max({ peak, std::fabs(h.L[i]), std::fabs(h.R[i]) });
    // With peakDb -2.5 and a peak of 0.5, the gain is about 0.75 / 0.5 = 1.5.
    float gain = DbGain(peakDb) / peak;
    Pcm p;
    p.Rate = EffectRate;
    p.Channels = 2;
    p.Samples.resize(h.L.size() * 2);
    for (size_t i = 0; i < h.L.size(); i++) {
        p.Samples[i * 2] = int16_t(std::clamp(std::lrint(double(h.L[i] * gain) * 32767.0), -32767L, 32767L));
        p.Samples[i * 2 + 1] = int16_t(std::clamp(std::lrint(double(h.R[i] * gain) * 32767.0), -32767L, 32767L));
    }
    return p;
}

const SoundEntry EffectCatalogue[] = {
    { "LoadDisk.wav", false, MakeLoadDisk },
    { "TurnOffTV.ogg", true, MakeTurnOffTV },
    { "Horror.ogg", true, MakeHorror },
    { "InsertDisk.wav", false, MakeInsertDisk },
    { "ClavierEntry.wav", false, MakeClavierEntry },
};
const int EffectCatalogueCount = int(sizeof EffectCatalogue / sizeof EffectCatalogue[0]);
