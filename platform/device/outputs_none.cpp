// Where the build has neither PulseAudio, PipeWire nor ALSA (Windows): the desktop's
// own outputs never open, and SDL's drivers play the sound.
#include "platform/device/sound_output.h"

static uintptr_t NeverOpens(int, int, OutputFill, uintptr_t, int*, int*) { return 0; }

const SoundOutput PulseOutput = { "pulse", NeverOpens, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
const SoundOutput PipewireOutput = { "pipewire", NeverOpens, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
const SoundOutput AlsaOutput = { "alsa", NeverOpens, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
