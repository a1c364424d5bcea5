// The seam under the platform core: the few things a device must do. One of
// device_sdl.cpp (the desktop) or device_headless.cpp (the capture tool and
// the tests) is linked into each executable; nothing else touches SDL.
#pragma once
#include <cstdint>

struct DeviceKey
{
    int key;   // character code (27 Escape, 32 Space, ...)
    bool down; // false when let go; key repeats never arrive
};

// Audio callback: fill `frames` stereo sample frames (interleaved L, R).
using DeviceMixFn = void (*)(int16_t* out, int frames);

int64_t DeviceMillis(); // monotonic, 0 at program start
void DeviceSleep(int64_t ms);
uint64_t DeviceRandomSeed();

bool DeviceOpenFullScreen(const char* title, bool vsync);
bool DeviceOpenWindowed(int width, int height, const char* title);
void DeviceCloseDisplay();
void DevicePresent(const uint32_t* pixels, int width, int height);
// pixels: bottom row first, one word per pixel, red in the lowest byte.
int DevicePollKeys(DeviceKey* out, int max);

bool DeviceOpenAudio(int rate, int frames, DeviceMixFn mix);
void DeviceCloseAudio();
// The sound clock: milliseconds of mixed sound that have reached the listener
// since DeviceOpenAudio (frames the output consumed, less what still waits in
// its buffers), interpolated with the monotonic clock between the output's
// reports. It never decreases and stands still while the output stalls.
// Negative while no audio device is open.
double DeviceAudioHeardMs();
void DeviceLockAudio(); // held briefly while the show changes a channel
void DeviceUnlockAudio();

void DeviceMessage(const char* title, const char* text);
[[noreturn]] void DeviceExit(int status);
// The program's last step: the capture writes its files here.
