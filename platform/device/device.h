// The seam under the platform core: the few things a device must do. Each
// executable links one device: the SDL files (sdl_*.cpp, the desktop),
// headless.cpp (the capture tool and the tests) or web.cpp (the browser).
// Beside these, each device implements the calls of screen.h and process.h
// that are its alone: OpenWindowed, CloseScreen, ExitProcess,
// PlatformRandomSeed and CurrentDisplayFacts. What the operating system does
// is in platform/os/os.h, which the devices and the platform core call.
#pragma once
#include <cstdint>

struct DeviceKey
{
    int key;   // character code (KeyEscape, KeySpace, ...)
    bool down; // false when let go; key repeats never arrive
};

using DeviceMixFn = void (*)(int16_t* out, int frames);
// Audio callback: fill `frames` stereo sample frames (interleaved L, R).

int64_t DeviceMillis();
// Monotonic ms, 0 at program start (the headless device's is virtual).
void DeviceSleep(int64_t ms);
// Where the system allows, a quit request cuts it short.

struct DeviceDisplayRequest
{
    int WindowScale; // 0: full screen at the desktop's own mode; 1..4: a window of 640 x 480 times this
    bool Vsync;      // present in step with the display where it runs at about 60 Hz
};
bool DeviceOpenDisplay(const char* title, DeviceDisplayRequest request);
// False when no such window can be made; nothing is left open then.
void DevicePresent(const uint32_t* pixels, int width, int height);
// pixels: bottom row first, one word per pixel, red in the lowest byte; read
// before the call returns.
int DevicePollKeys(DeviceKey* out, int max);
// Key events since the last poll, oldest first, at most max; 0 when none.

bool DeviceOpenAudio(int rate, int frames, DeviceMixFn mix);
// Starts calling mix from the audio thread, about frames at a time.
bool DeviceMixesOnItsOwnThread();
// mix runs on a thread of the device's (the desktop), not on the show's
// (the headless device pulls it as frames are presented, the page as it plays).
void DeviceCloseAudio();
// After it returns, mix is never called again.
double DeviceAudioHeardMs();
// The sound clock: milliseconds of mixed sound that have reached the listener
// since DeviceOpenAudio (frames the output consumed, less what still waits in
// its buffers), interpolated with the monotonic clock between the output's
// reports. It never decreases and stands still while the output stalls.
// While a lost output is being opened again it is the sound mixed, in step
// with the monotonic clock. Negative while no audio device is open.
struct DeviceAudioCounts
{
    int64_t Underruns; // times the output ran out of sound
    int64_t Losses;    // times the output went away (its sound server ended, its device was unplugged)
    int64_t Reopens;   // times a lost output was opened again
};
DeviceAudioCounts DeviceAudioCountsSoFar();
// Since DeviceOpenAudio; kept after DeviceCloseAudio, for --stats.
struct DeviceOutputDelay
{
    const char* Name = "none"; // the output in use: "pulse", "alsa", "sdl-" and SDL's driver, "capture", "webaudio"
    int64_t Reports = 0;       // clock reads that had the output's own delay
    double FirstMs = 0, LeastMs = 0, MostMs = 0; // what it said a frame written then waits before it is heard
};
DeviceOutputDelay DeviceOutputDelaySoFar();
// The output and its reported delay since DeviceOpenAudio, for --stats;
// Reports 0 where the output reports none.
void DeviceLockAudio();
// Held briefly while the show changes a channel: mix is not running meanwhile.
void DeviceUnlockAudio();

void DeviceMessage(const char* title, const char* text);
// A modal box where there is a display, and the text on standard error.
