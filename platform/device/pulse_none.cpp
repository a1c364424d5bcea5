// Where the build has no PulseAudio (Windows): the desktop's own PulseAudio
// output never opens, and SDL's drivers play the sound.
#include "platform/device/sound_output.h"

static uintptr_t NoPulse(int, int, OutputFill, uintptr_t, int*, int*) { return 0; }

const SoundOutput PulseOutput = { "pulse", NoPulse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
