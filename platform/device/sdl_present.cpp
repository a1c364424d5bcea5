// The desktop device's presents: a frame to the screen on either path, paced
// to 60 Hz where the display does not hold it there, and the renderer judged
// by what its first presents cost.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/device/device.h"
#include "platform/device/sdl.h"

static double NextFrameAt = 0;    // ms, when pacing
static double GpuPresentCost[16]; // ms each of the first renderer presents cost, pacing left out
static int GpuPresentsTimed = 0;  // how many of them were taken so far

void RestartRendererJudgement() { GpuPresentsTimed = 0; }

static void PaceTo60()
{
    const double period = 1000.0 / 60.0;
    double now = PreciseMillis();
    if (NextFrameAt == 0 || now > NextFrameAt + 4 * period)
        NextFrameAt = now; // late by several frames: start the rhythm again
    if (now < NextFrameAt)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(NextFrameAt - now));
    NextFrameAt += period;
}

// A channel's place in a packed pixel: an 8-bit value c becomes
// (c x 257) >> Drop, its top bits for a narrower channel (as SDL's own
// conversion keeps them) and its bits repeated below for a wider one (white
// stays full white at 10 bits), shifted into place.
struct ChannelPlace
{
    uint32_t Drop, Shift;
};

static ChannelPlace PlaceOf(uint32_t mask, uint32_t shift)
{
    return { 16 - uint32_t(__builtin_popcount(mask)), shift };
}

static inline uint32_t Place(uint32_t c, ChannelPlace p) { return (c * 257 >> p.Drop) << p.Shift; }

// Red-lowest words to a 16- or 30-bit window's pixels (Word: the pixel's
// size). The shifts are the same for every pixel, so the loop runs on vector
// registers.
template <class Word>
static void ConvertStaged(const uint32_t* from, int w, int h, const SDL_PixelFormat* f, uint8_t* to, int pitch)
{
    const ChannelPlace r = PlaceOf(f->Rmask, f->Rshift), g = PlaceOf(f->Gmask, f->Gshift),
                       b = PlaceOf(f->Bmask, f->Bshift);
    for (int y = 0; y < h; y++) {
        const uint32_t* in = from + size_t(y) * size_t(w);
        auto* out = reinterpret_cast<Word*>(to + size_t(y) * size_t(pitch));
        for (int x = 0; x < w; x++) {
            uint32_t p = in[x];
            out[x] = Word(Place(p & 0xffu, r) | Place(p >> 8 & 0xffu, g) | Place(p >> 16 & 0xffu, b));
        }
    }
}

// The CPU scaler's tables were made for this frame size and the shown area
// as it is now (a resize makes new ones at the next poll).
static bool PlanFits(int width, int height)
{
    return width == SurfacePlan.SourceW && height == SurfacePlan.SourceH && ShownArea.w == SurfacePlan.DestW
        && ShownArea.h == SurfacePlan.DestH;
}

// The renderer's frame is drawn: paced where the display does not hold the
// rhythm, presented, and the window's events taken in. Returns the ms the
// pacing waited.
static double PresentRendered()
{
    double paced = 0;
    if (Paced) {
        double before = PreciseMillis();
        PaceTo60();
        paced = PreciseMillis() - before;
    }
    SDL_RenderPresent(Renderer);
    SDL_PumpEvents();
    return paced;
}

// The software path: scale into the window's surface and hand the shown area
// to the window system; the bars around it were drawn when the size was set.
static void PresentToSurface(const uint32_t* pixels, int width, int height)
{
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (surface && (ShownArea.x + ShownArea.w > surface->w || ShownArea.y + ShownArea.h > surface->h)) {
        FitShownArea(); // resized since the last poll: a new surface, and new tables for it
        surface = SDL_GetWindowSurface(Window);
    }
    if (!surface || !PlanFits(width, height) || ShownArea.x + ShownArea.w > surface->w
        || ShownArea.y + ShownArea.h > surface->h)
        return;
    bool converted = Converted(surface->format->format);
    if (converted && Staging.size() != size_t(ShownArea.w) * size_t(ShownArea.h))
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    auto* origin = static_cast<uint8_t*>(surface->pixels) + size_t(ShownArea.y) * size_t(surface->pitch)
        + size_t(ShownArea.x) * surface->format->BytesPerPixel;
    if (converted) {
        RunSharpScale(SurfacePlan, pixels, reinterpret_cast<uint8_t*>(Staging.data()), ShownArea.w * 4, false);
        if (surface->format->BytesPerPixel == 2)
            ConvertStaged<uint16_t>(Staging.data(), ShownArea.w, ShownArea.h, surface->format, origin, surface->pitch);
        else
            ConvertStaged<uint32_t>(Staging.data(), ShownArea.w, ShownArea.h, surface->format, origin, surface->pitch);
    } else {
        RunSharpScale(SurfacePlan, pixels, origin, surface->pitch, SurfaceSwap);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    PaceTo60();
    SDL_UpdateWindowSurfaceRects(Window, &ShownArea, 1);
    SDL_PumpEvents();
}

// Not every software rasteriser gives its name: Direct3D under wine calls
// llvmpipe a GeForce. The first frames' own cost tells: a GPU uploads, scales
// and presents a frame in a few ms (a vsync wait adds at most one period);
// drawn by the CPU the scaling passes take several periods. Then the CPU
// path takes over, as when the renderer named itself. A forced path stays.
static void JudgeRenderer(double costMs)
{
    const int warmUp = 4, count = int(sizeof GpuPresentCost / sizeof GpuPresentCost[0]);
    if (GpuPresentsTimed >= warmUp + count || CpuPathForced())
        return;
    if (GpuPresentsTimed >= warmUp)
        GpuPresentCost[GpuPresentsTimed - warmUp] = costMs;
    if (++GpuPresentsTimed < warmUp + count)
        return;
    std::nth_element(GpuPresentCost, GpuPresentCost + count / 2, GpuPresentCost + count);
    if (GpuPresentCost[count / 2] > 1.5 * 1000.0 / 60.0)
        LeaveGpu();
}

// A window moved to an output of another scale changes the renderer's
// pixels without a size event: the shown area follows what it reports.
static void FollowOutputSize()
{
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(Renderer, &w, &h) != 0)
        return;
    ShownRect fit = FitFourThree(w, h);
    if (fit.X != ShownArea.x || fit.Y != ShownArea.y || fit.W != ShownArea.w || fit.H != ShownArea.h)
        FitShownArea();
}

// The CPU path without a window surface: scaled into CpuTexture, which the
// renderer copies to the screen as it is.
static void PresentThroughTexture(const uint32_t* pixels, int width, int height)
{
    void* texels = nullptr;
    int pitch = 0;
    FollowOutputSize();
    if (!CpuTexture || !PlanFits(width, height))
        return;
    if (SDL_LockTexture(CpuTexture, nullptr, &texels, &pitch) == 0) {
        RunSharpScale(SurfacePlan, pixels, static_cast<uint8_t*>(texels), pitch, false);
        SDL_UnlockTexture(CpuTexture);
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, CpuTexture, nullptr, &ShownArea);
    PresentRendered();
}

void DevicePresent(const uint32_t* pixels, int width, int height)
{
    if (CpuPath) {
        PresentToSurface(pixels, width, height);
        return;
    }
    if (CpuTexture) {
        PresentThroughTexture(pixels, width, height);
        return;
    }
    if (!Renderer)
        return;
    FollowOutputSize();
    double started = PreciseMillis();
    // The frame is stored bottom row first: rows go into the texture flipped.
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(FrameTexture, nullptr, &texels, &pitch) == 0) {
        for (int y = 0; y < height; y++)
            std::memcpy(static_cast<uint8_t*>(texels) + size_t(y) * pitch, pixels + size_t(height - 1 - y) * width,
                size_t(width) * 4);
        SDL_UnlockTexture(FrameTexture);
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    if (ScaledTexture) {
        SDL_SetRenderTarget(Renderer, ScaledTexture);
        SDL_RenderCopy(Renderer, FrameTexture, nullptr, nullptr);
        SDL_SetRenderTarget(Renderer, nullptr);
        SDL_RenderCopy(Renderer, ScaledTexture, nullptr, &ShownArea);
    } else {
        SDL_RenderCopy(Renderer, FrameTexture, nullptr, &ShownArea);
    }
    double paced = PresentRendered();
    JudgeRenderer(PreciseMillis() - started - paced);
}
