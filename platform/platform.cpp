// Clock, random numbers, messages, keyboard and display: thin layers over the
// device, the same for every executable and device.
#include <chrono>
#include <cmath>

#include "platform/device.h"
#include "platform/internal.h"
#include "platform/host.h"
#include "platform/screen.h"

using RealClock = std::chrono::steady_clock;

static const RealClock::time_point ProgramStart = RealClock::now(); // origin of the real-time figures
static double PresentedAt = -1;                                     // real ms of the last present, -1 before one
static double RealSlept = 0;                                        // real ms spent in SleepMs

static double RealMs() { return std::chrono::duration<double, std::milli>(RealClock::now() - ProgramStart).count(); }

// ---- clock ----------------------------------------------------------------------

// Millis() is in clock.cpp: it follows the sound once the show asks.

void SleepMs(int64_t ms)
{
    double before = RealMs();
    DeviceSleep(ms);
    RealSlept += RealMs() - before;
}

// ---- random: xoshiro256**, seeded through splitmix64 ----------------------------------

static uint64_t RandomState[4] = { 1, 2, 3, 4 }; // the show's one stream

static uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

void SeedRandom(uint64_t seed)
{
    for (uint64_t& s : RandomState)
        s = SplitMix(seed);
}

static uint64_t NextRandom()
{
    uint64_t* s = RandomState;
    uint64_t r = ((s[1] * 5) << 7 | (s[1] * 5) >> 57) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = s[3] << 45 | s[3] >> 19;
    return r;
}

// Uniform in 0..span-1 without modulo bias (Lemire's multiply-and-reject).
static uint64_t RandomBelow(uint64_t span)
{
    unsigned __int128 m = (unsigned __int128)NextRandom() * span;
    uint64_t low = uint64_t(m);
    if (low < span) {
        uint64_t floor = (0 - span) % span;
        while (low < floor) {
            m = (unsigned __int128)NextRandom() * span;
            low = uint64_t(m);
        }
    }
    return uint64_t(m >> 64);
}

int32_t RandomInt(int32_t max)
{
    if (max <= 0)
        return 0;
    return int32_t(RandomBelow(uint64_t(max) + 1));
}

int32_t RandomBetween(int32_t max, int32_t min)
{
    if (max <= min)
        return min;
    return min + int32_t(RandomBelow(uint64_t(int64_t(max) - min) + 1));
}

uint64_t PlatformRandomSeed() { return DeviceRandomSeed(); }

double ATan2(double x, double y) { return std::atan2(y, x); }
double DegToRad(double d) { return d * 3.14159265358979323846 / 180.0; }

// ---- messages and the process ------------------------------------------------------

void ShowMessage(const char* title, const char* text, int) { DeviceMessage(title, text); }

void StartProcess() { DeviceStartProcess(); }
bool QuitRequested() { return DeviceQuitRequested(); }
double PresentedAtMs() { return PresentedAt; }
double SleptMs() { return RealSlept; }
double ProcessCpuMs() { return DeviceCpuMs(); }
DisplayFacts CurrentDisplayFacts() { return { DeviceRendererName(), DeviceRefreshHz(), DeviceFramePeriodMs() }; }

// ---- keyboard --------------------------------------------------------------------
// A tap can go down and up between two polls (a fast typist, xdotool); it
// still counts as held for that poll and as released once, so Escape and
// Space never go unseen.

static bool KeyHeld[256];     // down as of the last poll
static bool KeyTapped[256];   // went down during the last poll's events
static bool KeyReleased[256]; // let go during the last poll, not yet read

bool StartKeyboard()
{
    for (int k = 0; k < 256; k++)
        KeyHeld[k] = KeyTapped[k] = KeyReleased[k] = false;
    return true;
}

void StopKeyboard() { }

void PollKeyboard()
{
    for (int k = 0; k < 256; k++)
        KeyTapped[k] = KeyReleased[k] = false;
    DeviceKey events[64];
    int n;
    while ((n = DevicePollKeys(events, 64)) > 0) {
        for (int i = 0; i < n; i++) {
            int k = events[i].key;
            if (k < 0 || k > 255)
                continue;
            if (events[i].down) {
                KeyTapped[k] = !KeyHeld[k] || KeyTapped[k];
                KeyHeld[k] = true;
            } else if (KeyHeld[k]) {
                KeyHeld[k] = false;
                KeyReleased[k] = true;
            }
        }
    }
    // A quit request ends the show the way Escape does: through the exit sequence.
    if (DeviceQuitRequested())
        KeyTapped[27] = true;
}

bool IsKeyDown(int key) { return key >= 0 && key < 256 && (KeyHeld[key] || KeyTapped[key]); }

bool WasKeyReleased(int key)
{
    if (key < 0 || key > 255 || !KeyReleased[key])
        return false;
    KeyReleased[key] = false;
    return true;
}

// ---- display ---------------------------------------------------------------------

bool OpenFullScreen(int width, int height, int, const char* title, bool sync, int)
{
    // The frame is always 640 x 480; the device scales it to the screen.
    if (width != FrameW || height != FrameH)
        return false;
    return DeviceOpenDisplay(title, { 0, sync });
}

bool OpenViewerWindow(int scale, const char* title) { return DeviceOpenDisplay(title, { scale, true }); }

bool OpenWindowed(int width, int height, const char* title) { return DeviceOpenWindowed(width, height, title); }

void CloseScreen() { DeviceCloseDisplay(); }

void ExitProcess(int status) { DeviceExit(status); }

void PresentFrame()
{
    DevicePresent(FrameWords(), FrameW, FrameH);
    PresentedAt = RealMs();
}

int FrameWidth() { return FrameW; }
int FrameHeight() { return FrameH; }
