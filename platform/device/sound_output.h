// Between the desktop device's sound (sdl_audio.cpp: the clock, a lost
// output, a hung one) and the outputs it can play through: SDL's audio, and
// on Linux a PulseAudio stream, a PipeWire stream and an ALSA device of its own, which say
// when their sound is heard. An output is a handle (0: none) and these
// calls; each may be opened and closed on any one thread at a time, and
// Close may wait on a hung server, so it is run aside.
#pragma once
#include <cstdint>

using OutputFill = void (*)(uintptr_t tag, int16_t* out, int frames, double nowMs);
// The output's thread asks for frames of sound for the output opened with
// tag, at PreciseMillis() nowMs; it holds the output's lock meanwhile.

struct SoundOutput
{
    const char* Name;
    uintptr_t (*Open)(int rate, int frames, OutputFill fill, uintptr_t tag, int* haveRate, int* haveFrames);
    // Opens the default output paused, asking rate and about frames at a
    // time, to ask fill for its sound; 0 when it cannot. haveRate,
    // haveFrames: what it gave.
    void (*Start)(uintptr_t out);
    // Sound starts: Fill is called from now on.
    void (*Close)(uintptr_t out);
    // After it returns Fill is never called again for out.
    void (*Lock)(uintptr_t out);
    void (*Unlock)(uintptr_t out);
    // Held briefly: Fill is not running meanwhile.
    bool (*Gone)(uintptr_t out);
    // The output went away (its server ended, its device was unplugged).
    double (*PlayedMs)(uintptr_t out);
    // Ms of sound the listener has heard since Start, as the output's server
    // reports it, interpolated; 0 before its first report. Null for an
    // output that reports nothing: then the clock is kept from Fill's calls.
    double (*DelayMs)(uintptr_t out);
    // What the server last said a frame written now waits before it is
    // heard; negative when it has not said. Null as PlayedMs.
    int64_t (*Underruns)(uintptr_t out);
    // Times the server ran out of sound; null as PlayedMs.
};

extern const SoundOutput PulseOutput;
// PulseAudio and PipeWire's pulse server, through libpulse opened at run
// time; its Open fails where there is neither (pulse_output.cpp, or
// outputs_none.cpp where the build has no libpulse).
extern const SoundOutput PipewireOutput;
// A PipeWire stream, through libpipewire opened at run time
// (pipewire_output.cpp, or outputs_none.cpp).
extern const SoundOutput AlsaOutput;
// ALSA's default device, through libasound opened at run time
// (alsa_output.cpp, or outputs_none.cpp).
extern const SoundOutput SdlOutput;
// SDL's audio, through the driver SDL's audio was started with (sdl_output.cpp).
