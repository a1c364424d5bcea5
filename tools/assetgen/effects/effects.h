// The five sound effects, built from the soundtrack's synth blocks at 44100 Hz.
#pragma once
#include <vector>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/music/synth.h"

constexpr int EffectRate = 44100; // samples per second of every effect

// A stereo effect being built, in floats (1 = full scale).
struct Stereo
{
    std::vector<float> L, R;
};

// Exactly round(seconds x 44100) frames of silence.
Stereo MakeStereo(double seconds);
int Frames(const Stereo& s);
// Adds v at frame i to both channels, placed by pan (-1 .. 1); out of range is ignored.
void Mix(Stereo& s, int i, float v, float pan = 0);
// A reverb tail over the whole effect: t60 seconds, wet level, damping Hz.
void AddReverb(Stereo& s, float t60, float wet, float dampHz);
// Scales the whole effect so its highest peak is peakDb dBFS, then 16-bit samples.
Pcm ToPcm(const Stereo& s, float peakDb);

Pcm MakeInsertDisk();
Pcm MakeClavierEntry();
Pcm MakeLoadDisk();
Pcm MakeTurnOffTV();
Pcm MakeHorror();
