// The desktop device's keys, and the window events that come with them.
#include <SDL.h>

#include "platform/device/device.h"
#include "platform/device/sdl.h"
#include "platform/screen.h"

static int KeyCode(SDL_Keycode sym)
{
    if (sym == SDLK_ESCAPE)
        return KeyEscape;
    if (sym == SDLK_SPACE)
        return KeySpace;
    return sym > 0 && sym < 256 ? int(sym) : -1;
}

int DevicePollKeys(DeviceKey* out, int max)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    int n = 0;
    SDL_Event e;
    while (n < max && SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            out[n++] = { KeyEscape, true }; // closing the window ends the show like Escape
        } else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat) {
            int k = KeyCode(e.key.keysym.sym);
            if (k >= 0)
                out[n++] = { k, e.type == SDL_KEYDOWN };
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED
            && (Renderer || CpuPath)) {
            FitShownArea();
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED && CpuPath) {
            SDL_UpdateWindowSurface(Window); // the black bars too, which frames never touch
        }
    }
    return n;
}

// ---- audio and the sound clock ------------------------------------------------
