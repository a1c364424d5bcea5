// The seam under the platform core: the few things a device must do. Each
// executable links one device: device_sdl.cpp (the desktop),
// device_headless.cpp (the capture tool and the tests) or device_web.cpp (the
// browser). What the operating system does for a device is in platform/os.h.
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

// The first step of main, before anything opens a file (see StartProcess).
void DeviceStartProcess();
bool DeviceQuitRequested(); // SIGINT or SIGTERM (or a test) asked the program to end
double DeviceCpuMs();       // user + system CPU time of the process so far, ms; negative where unknown

struct DeviceDisplayRequest
{
    int WindowScale; // 0: full screen at the desktop's own mode; 1..4: a window of 640 x 480 times this
    bool Vsync;      // present in step with the display where it runs at about 60 Hz
};
bool DeviceOpenDisplay(const char* title, DeviceDisplayRequest request);
// The fallback when that fails: a window at the desktop's top-left corner, kept above others.
bool DeviceOpenWindowed(int width, int height, const char* title);
void DeviceCloseDisplay();
void DevicePresent(const uint32_t* pixels, int width, int height);
// pixels: bottom row first, one word per pixel, red in the lowest byte.
int DevicePollKeys(DeviceKey* out, int max);
const char* DeviceRendererName(); // how frames reach the screen, no spaces (--stats)
int DeviceRefreshHz();            // what the display reports, 0 when it does not say
double DeviceFramePeriodMs();     // the rhythm frames are presented at: vsync's, or 60 Hz when paced

bool DeviceOpenAudio(int rate, int frames, DeviceMixFn mix);
void DeviceCloseAudio();
// The sound clock: milliseconds of mixed sound that have reached the listener
// since DeviceOpenAudio (frames the output consumed, less what still waits in
// its buffers), interpolated with the monotonic clock between the output's
// reports. It never decreases and stands still while the output stalls.
// Negative while no audio device is open.
double DeviceAudioHeardMs();
// Times the output ran out of sound since DeviceOpenAudio; kept after
// DeviceCloseAudio, for --stats.
int64_t DeviceAudioUnderruns();
void DeviceLockAudio(); // held briefly while the show changes a channel
void DeviceUnlockAudio();

void DeviceMessage(const char* title, const char* text);
[[noreturn]] void DeviceExit(int status);
// The program's last step: the capture writes its files here.
