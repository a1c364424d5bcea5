// The headless device: a virtual clock that moves only when a frame is
// presented or the show sleeps, scripted keys, and frames and sound kept in
// memory. The capture tool and the tests run the show on it.
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "platform/device/device.h"
#include "platform/device/headless.h"
#include "platform/process.h"
#include "platform/screen.h"

static int Fps = 60;                            // virtual frames per second
static int64_t ClockBase = 0;                   // added to the clock (tests set it)
static int64_t VirtualSleptMs = 0;              // all SleepMs so far
static int64_t PresentedFrames = 0;             // frames presented so far
static uint64_t Seed = 1;                       // DeviceRandomSeed
static std::vector<HeadlessKeyEvent> KeyScript; // scripted keys, by time
static size_t KeyScriptNext = 0;                // first script event not yet delivered
static int64_t KeyDownFrame[256];               // frame count when a scripted key went down
static std::vector<DeviceKey> PushedKeys;       // keys pushed by tests
static HeadlessFrameHook FrameHook = nullptr;
static HeadlessExitHook ExitHook = nullptr;
static void (*CloseHook)() = nullptr;
static DeviceMixFn Mixer = nullptr; // set while audio is open
static bool FailAudio = false, FailFullScreen = false;
static bool KeepAudio = false;         // keep every mixed sample
static std::vector<int16_t> AudioKept; // interleaved stereo
static int64_t AudioFramesPulled = 0;  // sample frames mixed so far
static int64_t AudioOpenedAt = -1;     // AudioFramesPulled at DeviceOpenAudio; -1 while closed
static int64_t AudioStalledAt = -1;    // frames heard when a test stalled the output, or -1
static int64_t AudioStalledFrames = 0; // frames pulled while stalled: never heard by the clock
static bool DelayKeptAudio = false;    // the kept sound starts late by the switch lag

void HeadlessSetFps(int fps) { Fps = fps > 0 ? fps : 60; }
void HeadlessSetSeed(uint64_t seed) { Seed = seed; }
void HeadlessSetClock(int64_t ms) { ClockBase += ms - DeviceMillis(); }
void HeadlessAdvanceClock(int64_t ms) { VirtualSleptMs += ms; }
void HeadlessScheduleKeys(const std::vector<HeadlessKeyEvent>& events)
{
    KeyScript = events;
    KeyScriptNext = 0;
}
void HeadlessPushKey(int key, bool down) { PushedKeys.push_back({ key, down }); }
void HeadlessSetFrameHook(HeadlessFrameHook hook) { FrameHook = hook; }
void HeadlessSetExitHook(HeadlessExitHook hook) { ExitHook = hook; }
void HeadlessSetCloseHook(void (*hook)()) { CloseHook = hook; }
void HeadlessKeepAudio(bool keep) { KeepAudio = keep; }
const std::vector<int16_t>& HeadlessAudio() { return AudioKept; }
void HeadlessFailAudio(bool fail) { FailAudio = fail; }
void HeadlessFailFullScreen(bool fail) { FailFullScreen = fail; }
int64_t HeadlessPresentCount() { return PresentedFrames; }
void HeadlessRequestQuit() { RequestQuit(); }

// Frames pulled since the output opened, less those pulled during stalls.
static int64_t FramesHeard() { return AudioFramesPulled - AudioOpenedAt - AudioStalledFrames; }

void HeadlessStallAudio(bool stall)
{
    if (AudioOpenedAt < 0)
        return;
    if (stall && AudioStalledAt < 0)
        AudioStalledAt = FramesHeard();
    else if (!stall && AudioStalledAt >= 0) {
        AudioStalledFrames += FramesHeard() - AudioStalledAt;
        AudioStalledAt = -1;
    }
}

void HeadlessDelayKeptAudio(bool delay) { DelayKeptAudio = delay; }

// A slot change is seen at the end of the first frame past its time and
// drawn by the next one: the picture shows it 1 to 2 frames after its time,
// 1.5 on average. The kept sound is held back as much, so that in the video
// a cue's hit and its first frame meet within half a frame.
static int64_t SwitchLagFrames() { return int64_t(3) * 44100 / (2 * int64_t(Fps)); }

void HeadlessMixFrames(int frames)
{
    if (KeepAudio && DelayKeptAudio && AudioKept.empty())
        AudioKept.assign(size_t(2 * SwitchLagFrames()), int16_t(0));
    static int16_t buffer[2 * 4096];
    while (frames > 0) {
        int n = frames < 4096 ? frames : 4096;
        if (Mixer)
            Mixer(buffer, n);
        else
            std::fill(buffer, buffer + 2 * n, int16_t(0));
        if (KeepAudio)
            AudioKept.insert(AudioKept.end(), buffer, buffer + 2 * n);
        AudioFramesPulled += n;
        frames -= n;
    }
}

int64_t DeviceMillis() { return ClockBase + VirtualSleptMs + PresentedFrames * 1000 / Fps; }
void DeviceSleep(int64_t ms) { VirtualSleptMs += ms; }
uint64_t PlatformRandomSeed() { return Seed; }

bool DeviceOpenDisplay(const char*, DeviceDisplayRequest) { return !FailFullScreen; }
bool OpenWindowed(int, int, const char*) { return true; }
void CloseScreen()
{
    if (CloseHook)
        CloseHook();
}

void DevicePresent(const uint32_t* pixels, int width, int height)
{
    if (FrameHook)
        FrameHook(pixels, width, height);
    PresentedFrames++;
    // Each frame pulls exactly its share of the second's samples, so sound
    // and picture stay in step in a video.
    int64_t due = PresentedFrames * 44100 / Fps;
    if (Mixer || KeepAudio)
        HeadlessMixFrames(int(due - AudioFramesPulled));
    else
        AudioFramesPulled = due;
}

DisplayFacts CurrentDisplayFacts() { return { "headless", Fps, 1000.0 / Fps }; }

int DevicePollKeys(DeviceKey* out, int max)
{
    int n = 0;
    int64_t now = DeviceMillis();
    while (n < max && KeyScriptNext < KeyScript.size() && KeyScript[KeyScriptNext].AtMs <= now) {
        const HeadlessKeyEvent& e = KeyScript[KeyScriptNext];
        // A key let go is seen at least one frame after it went down.
        if (!e.Down && KeyDownFrame[e.Key & 255] == PresentedFrames)
            break;
        if (e.Down)
            KeyDownFrame[e.Key & 255] = PresentedFrames;
        out[n++] = { e.Key, e.Down };
        KeyScriptNext++;
    }
    size_t taken = 0;
    while (n < max && taken < PushedKeys.size())
        out[n++] = PushedKeys[taken++];
    PushedKeys.erase(PushedKeys.begin(), PushedKeys.begin() + long(taken));
    return n;
}

bool DeviceOpenAudio(int, int, DeviceMixFn mix)
{
    if (FailAudio)
        return false;
    Mixer = mix;
    AudioOpenedAt = AudioFramesPulled;
    AudioStalledAt = -1;
    AudioStalledFrames = 0;
    return true;
}

void DeviceCloseAudio()
{
    Mixer = nullptr;
    AudioOpenedAt = -1;
}

// Every frame presented pulls its share of sound at once: what was pulled
// is what was heard, less nothing. Sleeps pull no sound, as the capture
// records none for them.
double DeviceAudioHeardMs()
{
    if (AudioOpenedAt < 0)
        return -1;
    int64_t frames = AudioStalledAt >= 0 ? AudioStalledAt : FramesHeard();
    return double(frames) * 1000.0 / 44100.0;
}
// Its output is pulled by the frames themselves: it cannot run dry.
DeviceAudioCounts DeviceAudioCountsSoFar() { return {}; }
DeviceOutputDelay DeviceOutputDelaySoFar()
{
    DeviceOutputDelay d;
    d.Name = "capture"; // heard as it is pulled: no delay to report
    return d;
}
bool DeviceMixesOnItsOwnThread() { return false; }
void DeviceLockAudio() { }
void DeviceUnlockAudio() { }

void DeviceMessage(const char* title, const char* text) { std::fprintf(stderr, "%s: %s\n", title, text); }

void ExitProcess(int status)
{
    if (ExitHook)
        ExitHook(status);
    std::fflush(nullptr);
    std::exit(status);
}
