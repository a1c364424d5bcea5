// SDL's audio as one of the desktop's outputs: whatever driver SDL was
// started with (a viewer's SDL_AUDIODRIVER, or the order sdl_audio.cpp
// tries). SDL reports nothing of when its sound is heard, so the clock is
// kept from its callbacks.
#include "platform/device/sdl.h"
#include "platform/device/sound_output.h"

static OutputFill SdlFill = nullptr; // where the callbacks go: the same for every device opened

static void SDLCALL SdlCallback(void* tag, Uint8* stream, int len)
{
    SdlFill(reinterpret_cast<uintptr_t>(tag), reinterpret_cast<int16_t*>(stream), len / 4, PreciseMillis());
}

static uintptr_t OpenSdl(int rate, int frames, OutputFill fill, uintptr_t tag, int* haveRate, int* haveFrames)
{
    SdlFill = fill;
    SDL_AudioSpec want {}, have {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = Uint16(frames);
    want.callback = SdlCallback;
    want.userdata = reinterpret_cast<void*>(tag);
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    *haveRate = have.freq > 0 ? have.freq : rate;
    *haveFrames = have.samples;
    return id;
}

static SDL_AudioDeviceID Id(uintptr_t out) { return SDL_AudioDeviceID(out); }
static void StartSdl(uintptr_t out) { SDL_PauseAudioDevice(Id(out), 0); }
static void CloseSdl(uintptr_t out) { SDL_CloseAudioDevice(Id(out)); }
static void LockSdl(uintptr_t out) { SDL_LockAudioDevice(Id(out)); }
static void UnlockSdl(uintptr_t out) { SDL_UnlockAudioDevice(Id(out)); }
static bool SdlGone(uintptr_t out) { return SDL_GetAudioDeviceStatus(Id(out)) == SDL_AUDIO_STOPPED; }

const SoundOutput SdlOutput = { "sdl", OpenSdl, StartSdl, CloseSdl, LockSdl, UnlockSdl, SdlGone, nullptr, nullptr, nullptr };
