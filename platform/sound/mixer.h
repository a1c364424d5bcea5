// Between the sound decoders, the mixer and the device under them; the show
// never includes this.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound.h"

struct ResampleSource;

constexpr int OutputRate = 44100;

SoundHandle AddSound(std::vector<int16_t>&& samples);
// Takes ownership of decoded sound: interleaved stereo sample frames at
// OutputRate. Returns the new handle at volume 100 (0 if the table is full).
SoundHandle AddStreamedSound(std::shared_ptr<const ResampleSource> source);
// Likewise for a sound converted while it plays (platform/sound/resample.h).

void MixAudio(int16_t* out, int frames);
// Mixes `frames` stereo frames into out: the audio thread's entry.
