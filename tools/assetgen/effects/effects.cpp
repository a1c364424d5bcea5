// Placeholder sound effects: replaced by the real ones.
#include "tools/assetgen/assetgen.h"

#include <cmath>

static Pcm Tone(int rate, double seconds, double hz)
{
    Pcm p;
    p.Rate = rate;
    size_t n = size_t(seconds * rate);
    for (size_t i = 0; i < n; i++) {
        int16_t s = int16_t(6000 * std::sin(2 * M_PI * hz * double(i) / rate));
        p.Samples.push_back(s);
        p.Samples.push_back(s);
    }
    return p;
}

static Pcm MakeLoadDisk() { return Tone(44100, 24.0, 110); }
static Pcm MakeTurnOffTV() { return Tone(44100, 2.0, 880); }
static Pcm MakeHorror() { return Tone(44100, 4.5, 55); }
static Pcm MakeInsertDisk() { return Tone(44100, 0.76, 220); }
static Pcm MakeClavierEntry() { return Tone(44100, 1.67, 440); }

const SoundEntry EffectCatalogue[] = {
    {"LoadDisk.wav", false, MakeLoadDisk},
    {"TurnOffTV.ogg", true, MakeTurnOffTV},
    {"Horror.ogg", true, MakeHorror},
    {"InsertDisk.wav", false, MakeInsertDisk},
    {"ClavierEntry.wav", false, MakeClavierEntry},
};
const int EffectCatalogueCount = int(sizeof EffectCatalogue / sizeof EffectCatalogue[0]);
