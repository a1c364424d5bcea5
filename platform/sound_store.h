// Between the sound decoder and the mixer; the show never includes this.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound.h"

struct ResampleSource;

constexpr int OutputRate = 44100;

// Takes ownership of decoded sound: interleaved stereo sample frames at
// OutputRate. Returns the new handle at volume 100 (0 if the table is full).
SoundHandle AddSound(std::vector<int16_t>&& samples);
// Likewise for a sound converted while it plays (platform/resample.h).
SoundHandle AddStreamedSound(std::shared_ptr<const ResampleSource> source);
