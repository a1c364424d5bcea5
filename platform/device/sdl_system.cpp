// The desktop device's system side: its clock, sleep and random seed, the
// video subsystem's start, the X display going away, message boxes and the
// program's end.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device/device.h"
#include "platform/device/sdl.h"
#include "platform/os/os.h"
#include "platform/process.h"

using Clock = std::chrono::steady_clock;

static const Clock::time_point ProgramStart = Clock::now(); // Millis() origin

int64_t DeviceMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ProgramStart).count();
}

double PreciseMillis() { return std::chrono::duration<double, std::milli>(Clock::now() - ProgramStart).count(); }

// A quit signal cuts the sleep short, so start-up's settle never delays it.
void DeviceSleep(int64_t ms) { OsSleepMs(ms); }

uint64_t PlatformRandomSeed()
{
    return uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
        ^ uint64_t(Clock::now().time_since_epoch().count());
}

// ---- the display going away ---------------------------------------------------
// Xlib's own handler for a lost connection calls exit() inside whatever X call
// noticed it; static destructors then free the sounds while the audio thread
// still mixes them. Ours says so in one line, stops the audio device and ends
// at once, with nothing freed under a running thread.
static int OnDisplayLost(void*)
{
    std::fputs("Error: Lost the display\n", stderr);
    CloseAudioAtExit();
    std::_Exit(1);
}

static void CatchDisplayLoss()
{
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        OsCatchDisplayLoss(OnDisplayLost);
}

// With no display SDL falls back to drivers that draw nowhere: the show would
// run unseen to its end. Only a real display counts.
static bool DrawsNowhere()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool StartVideo()
{
    // The show handles SIGINT and SIGTERM itself, through its exit sequence.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Windows: sizes in real pixels on every monitor, so a scaled desktop
    // neither blurs the picture nor misplaces it (other systems ignore it).
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Without a display, what each video driver said on the way is left to
    // the show's own message.
    OsHoldStandardError();
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (started && DrawsNowhere()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        started = false;
    }
    OsReleaseStandardError(started);
    if (!started)
        return false;
    CatchDisplayLoss();
    return true;
}

// Without any display the box fails at once; standard error always has it.
void DeviceMessage(const char* title, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, Window);
}

// SDL_Quit would wait for an audio thread that a hung server holds, and so
// would exit()'s static destructors: with one left behind, the video mode is
// restored and the process ends without them.
void ExitProcess(int status)
{
    if (AudioAbandoned()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::fflush(nullptr);
        OsEndNow(status);
    }
    SDL_Quit();
    std::fflush(nullptr);
    std::exit(status);
}
