// The desktop device's sound: SDL's audio device, and the sound clock kept
// from its callbacks by the portable estimator (platform/sound/output_clock.h).
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/device/device.h"
#include "platform/device/sdl.h"
#include "platform/sound/output_clock.h"

// The clock is the sound heard at the moment the frame drawn now reaches the
// screen, so that the show draws what will be heard when it is seen: the
// frames consumed, less the output's latency, plus the picture's own (the
// pacing to 60 Hz, the present, and the frame by which the show draws a new
// slot after its time). SDL reports no delay, so the output's latency is
// taken as one buffer, and the two latencies beyond it were measured as one
// figure, sound minus picture at the show's flashes (tests/sync), with
// PulseAudio and Xvfb.
constexpr double ShownLatencyMs = 57.0; // picture latency less sound latency, beyond one buffer

static SDL_AudioDeviceID Audio = 0; // the open device, 0 while closed
static DeviceMixFn Mixer = nullptr; // what the callback mixes with
static std::mutex HeardLock;        // guards Heard; held only to report or copy
static OutputReports Heard;         // the callbacks' reports
static double LastHeardMs = 0;      // show thread: the sound clock never goes back

// Any exit() (a library's error handler included) runs this before the
// static destructors free what the audio thread reads.
void CloseAudioAtExit()
{
    if (Audio)
        SDL_CloseAudioDevice(Audio);
    Audio = 0;
}

static void SDLCALL AudioCallback(void*, Uint8* stream, int len)
{
    double now = PreciseMillis();
    int frames = len / 4;
    Mixer(reinterpret_cast<int16_t*>(stream), frames);
    std::lock_guard<std::mutex> hold(HeardLock);
    ReportBuffer(Heard, now, frames);
}

bool DeviceOpenAudio(int rate, int frames, DeviceMixFn mix)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want {}, have {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = Uint16(frames);
    want.callback = AudioCallback;
    Mixer = mix;
    LastHeardMs = 0;
    StartOutputReports(Heard, rate, frames);
    Audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Audio == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    StartOutputReports(Heard, have.freq > 0 ? have.freq : rate, have.samples);
    static bool closesAtExit = std::atexit(CloseAudioAtExit) == 0;
    (void)closesAtExit;
    SDL_PauseAudioDevice(Audio, 0);
    return true;
}

// Between callbacks the clock runs on with the monotonic clock, up to the
// last frame handed over: past that the output has nothing to play, and the
// clock waits for the next callback.
double DeviceAudioHeardMs()
{
    if (!Audio)
        return -1;
    OutputReports copy;
    {
        std::lock_guard<std::mutex> hold(HeardLock);
        copy = Heard;
    }
    if (copy.Reports == 0)
        return LastHeardMs;
    double latencyMs = double(copy.BufferFrames) * 1000.0 / copy.Rate - ShownLatencyMs;
    LastHeardMs = std::max(LastHeardMs, OutputHeardMs(copy, PreciseMillis(), latencyMs));
    return LastHeardMs;
}

int64_t DeviceAudioUnderruns()
{
    std::lock_guard<std::mutex> hold(HeardLock);
    return Heard.Underruns;
}

void DeviceCloseAudio()
{
    if (Audio)
        SDL_CloseAudioDevice(Audio);
    Audio = 0;
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceLockAudio()
{
    if (Audio)
        SDL_LockAudioDevice(Audio);
}

void DeviceUnlockAudio()
{
    if (Audio)
        SDL_UnlockAudioDevice(Audio);
}
