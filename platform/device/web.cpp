// The browser device: the frame on a canvas, an AudioWorklet fed by our own
// mixer, keyboard events and requestAnimationFrame, all through the page's
// script (web/page.js, web/audio.js). The show's loop blocks as on the
// desktop; Asyncify turns the waits in DevicePresent and DeviceSleep into
// returns to the browser, which resumes the loop when the wait is over. The
// page's timer runs the mixer during those waits.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "platform/device/device.h"
#include "platform/process.h"
#include "platform/screen.h"

static uint32_t Rgba[640 * 480];    // the frame top row first, alpha opaque, as ImageData holds it
static DeviceMixFn Mixer = nullptr; // set while audio is open
static double StartMs = -1;         // emscripten_get_now() at the first clock read

// clang-format off
EM_JS(int, WebOpenDisplay, (const char* title), { return Module['page'].openDisplay(UTF8ToString(title)) ? 1 : 0; });
EM_JS(void, WebCloseDisplay, (), { Module['page'].closeDisplay(); });
EM_ASYNC_JS(void, WebPresent, (const uint32_t* rgba, int width, int height), {
    await Module['page'].present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, WebNextKey, (), { return Module['page'].nextKey(); });
EM_JS(int, WebOpenAudio, (int rate), { return Module['page'].openAudio(rate) ? 1 : 0; });
EM_JS(void, WebCloseAudio, (), { Module['page'].closeAudio(); });
EM_JS(double, WebAudioHeardMs, (), { return Module['page'].audioHeardMs(); });
EM_JS(double, WebAudioUnderruns, (), { return QuillmoorAudio.stats.underruns; });
EM_JS(void, WebMessage, (const char* title, const char* text), {
    Module['page'].message(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, WebEnded, (int status), { Module['page'].ended(status); });
EM_JS(uint32_t, WebRandomWord, (), { return crypto.getRandomValues(new Uint32Array(1))[0]; });
// The program has ended: its stack stays suspended until the page drops the instance.
EM_ASYNC_JS(void, WebWaitForever, (), { await new Promise(() => {}); });
// clang-format on

// The page's timer pulls mixed 44100 Hz frames through this for its ring.
extern "C" EMSCRIPTEN_KEEPALIVE void WebMix(int16_t* out, int frames)
{
    if (Mixer)
        Mixer(out, frames);
    else
        for (int i = 0; i < 2 * frames; i++)
            out[i] = 0;
}

int64_t DeviceMillis()
{
    if (StartMs < 0)
        StartMs = emscripten_get_now();
    return int64_t(emscripten_get_now() - StartMs);
}

void DeviceSleep(int64_t ms) { emscripten_sleep(unsigned(ms)); }

uint64_t PlatformRandomSeed() { return uint64_t(WebRandomWord()) << 32 | WebRandomWord(); }

// Full screen was asked for by the page's start click (a browser allows it
// only in answer to the viewer); here the canvas only comes into view.
bool DeviceOpenDisplay(const char* title, DeviceDisplayRequest) { return WebOpenDisplay(title) != 0; }
bool OpenWindowed(int, int, const char* title) { return WebOpenDisplay(title) != 0; }
void CloseScreen() { WebCloseDisplay(); }

void DevicePresent(const uint32_t* pixels, int width, int height)
{
    if (width * height > 640 * 480)
        return;
    for (int y = 0; y < height; y++) {
        const uint32_t* src = pixels + (height - 1 - y) * width;
        uint32_t* dst = Rgba + y * width;
        for (int x = 0; x < width; x++)
            dst[x] = src[x] | 0xff000000u;
    }
    // Draws, then returns to the browser until the next 60 Hz display frame.
    WebPresent(Rgba, width, height);
}

// Key events come as code x 2 + down from the page's queue, -1 when empty.
int DevicePollKeys(DeviceKey* out, int max)
{
    int n = 0;
    int event;
    while (n < max && (event = WebNextKey()) >= 0)
        out[n++] = { event >> 1, (event & 1) != 0 };
    return n;
}

bool DeviceOpenAudio(int rate, int, DeviceMixFn mix)
{
    Mixer = mix;
    if (WebOpenAudio(rate))
        return true;
    Mixer = nullptr;
    return false;
}

void DeviceCloseAudio()
{
    WebCloseAudio();
    Mixer = nullptr;
}

// From the worklet's played frames and the output's timestamp (web/audio.js).
double DeviceAudioHeardMs() { return Mixer ? WebAudioHeardMs() : -1; }

// Blocks the worklet found its ring empty once sound had begun (web/audio.js).
DeviceAudioCounts DeviceAudioCountsSoFar() { return { int64_t(WebAudioUnderruns()), 0, 0 }; }
bool DeviceMixesOnItsOwnThread() { return false; }
// The page's clock takes the context's own delay (web/audio.js), not reported here.
DeviceOutputDelay DeviceOutputDelaySoFar()
{
    DeviceOutputDelay d;
    d.Name = "webaudio";
    return d;
}

// The mixer runs on this thread, between the show's waits: nothing to lock.
void DeviceLockAudio() { }
void DeviceUnlockAudio() { }

void DeviceMessage(const char* title, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    WebMessage(title, text);
}

DisplayFacts CurrentDisplayFacts() { return { "web/canvas", 0, 1000.0 / 60.0 }; }

void ExitProcess(int status)
{
    std::fflush(nullptr);
    WebEnded(status);
    for (;;)
        WebWaitForever();
}
