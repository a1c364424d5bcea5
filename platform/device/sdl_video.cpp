// The desktop device's screen: SDL2 drives X11 (or Wayland), the window and
// the present path, the renderer where a GPU stands behind it, else the CPU
// scaler into the window's own surface.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/device/device.h"
#include "platform/device/sdl.h"
#include "platform/os/os.h"
#include "platform/process.h"

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* FrameTexture = nullptr;
SDL_Texture* ScaledTexture = nullptr;
SDL_Texture* CpuTexture = nullptr;
SDL_Rect ShownArea;
bool Paced = true;
bool CpuPath = false;
SharpScalePlan SurfacePlan;
bool SurfaceSwap = false;
std::vector<uint32_t> Staging;
static char RendererName[96] = "none"; // path/driver/GL renderer, for --stats
static char DriverName[80] = "forced"; // driver/GL renderer, no spaces; "forced" when none was made
static int RefreshHz = 0;              // the display's own report, 0 when it gives none
static bool AskedVsync = true;         // the window's request, for a renderer made again
static bool NoSurface = false;         // the window system gave a window no surface: not asked again
static bool CpuTextured = false;       // the CPU path scales into CpuTexture, which the renderer shows
static bool NoCpuTexture = false;      // the renderer could not make that texture: not tried again

// ---- which present path -------------------------------------------------------
// Without a GPU (Mesa's llvmpipe or softpipe, SDL's software renderer) the
// renderer's scaling passes cost twenty times the drawing of a frame; there
// the CPU scales into the window's own surface, which costs about what moving
// the pixels costs. QUILLMOOR_PRESENT=gpu or =software forces a path (tests
// compare the two pictures).
enum class PathAsked
{
    Either,
    Gpu,
    Cpu
};

static PathAsked AskedPath()
{
    const char* v = std::getenv("QUILLMOOR_PRESENT");
    if (v && std::strcmp(v, "gpu") == 0)
        return PathAsked::Gpu;
    if (v && std::strcmp(v, "software") == 0)
        return PathAsked::Cpu;
    return PathAsked::Either;
}

// Names the renderer's driver as "driver/GL renderer", with no spaces; true
// when no GPU stands behind it.
static bool NameRenderer()
{
    SDL_RendererInfo info {};
    SDL_GetRendererInfo(Renderer, &info);
    const char* gl = nullptr;
    if (info.name && std::strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        gl = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr; // GL_RENDERER
    }
    std::snprintf(DriverName, sizeof DriverName, "%s/%s", info.name ? info.name : "unknown", gl ? gl : "-");
    for (char* c = DriverName; *c; c++)
        if (*c == ' ' || *c == '=')
            *c = '_';
    bool software = (info.flags & SDL_RENDERER_SOFTWARE) || (info.name && std::strcmp(info.name, "software") == 0);
    bool direct3d = info.name && std::strncmp(info.name, "direct3d", 8) == 0;
    return software || (gl && (std::strstr(gl, "llvmpipe") || std::strstr(gl, "softpipe")))
        || (direct3d && OsSoftwareAdapter());
}

// The scaler writes 32-bit words with red or blue lowest. A 16-bit window
// (15 or 16 bits per pixel) or a 30-bit one (10 bits a channel) takes the
// scaled area through a 32-bit staging buffer, converted once per frame:
// still far cheaper than the renderer's passes. Any other format stays with
// the renderer.
bool Converted(Uint32 format)
{
    return SDL_ISPIXELFORMAT_PACKED(format)
        && (SDL_BITSPERPIXEL(format) == 15 || SDL_BITSPERPIXEL(format) == 16 || format == SDL_PIXELFORMAT_ARGB2101010);
}

static bool Scalable(Uint32 f)
{
    return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_BGR888
        || f == SDL_PIXELFORMAT_ABGR8888 || Converted(f);
}

// SDL names no format for some screens (a 30-bit X visual): the surface,
// once made, tells instead.
static bool SurfaceFormatKnown()
{
    Uint32 f = SDL_GetWindowPixelFormat(Window);
    return f == SDL_PIXELFORMAT_UNKNOWN || Scalable(f);
}

// The window's surface after a size change: black, with the scaler's tables
// (and for a 16-bit window its staging surface) for the new shown area.
static void FitSurface()
{
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface || ShownArea.w < 1 || ShownArea.h < 1)
        return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    PlanSharpScale(SurfacePlan, 640, 480, ShownArea.w, ShownArea.h);
    // The surface itself may differ from the window's reported format (a
    // texture standing in for it): its own format rules.
    Uint32 f = surface->format->format;
    SurfaceSwap = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
    Staging.clear();
    if (Converted(f))
        Staging.resize(size_t(ShownArea.w) * size_t(ShownArea.h));
    SDL_UpdateWindowSurface(Window);
}

// The CPU path's texture for a new shown area: the scaler's output, which
// the renderer copies to the screen 1:1.
static void FitCpuTexture()
{
    if (CpuTexture)
        SDL_DestroyTexture(CpuTexture);
    CpuTexture = nullptr;
    if (ShownArea.w < 1 || ShownArea.h < 1)
        return;
    CpuTexture
        = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, ShownArea.w, ShownArea.h);
    if (CpuTexture)
        SDL_SetTextureBlendMode(CpuTexture, SDL_BLENDMODE_NONE);
    PlanSharpScale(SurfacePlan, 640, 480, ShownArea.w, ShownArea.h);
}

// Largest 4:3 area of the window, centred; the rest stays black.
void FitShownArea()
{
    int w = 0, h = 0;
    if (CpuPath)
        SDL_GetWindowSize(Window, &w, &h);
    else
        SDL_GetRendererOutputSize(Renderer, &w, &h);
    ShownRect fit = FitFourThree(w, h);
    ShownArea = { fit.X, fit.Y, fit.W, fit.H };
    if (CpuPath) {
        FitSurface();
        return;
    }
    if (ScaledTexture)
        SDL_DestroyTexture(ScaledTexture);
    ScaledTexture = nullptr;
    // Smaller than the frame, the rule is area coverage, which no texture
    // filter gives: the CPU scales the few pixels and the renderer shows them.
    if (CpuTextured || fit.W < 640 || fit.H < 480) {
        FitCpuTexture();
        return;
    }
    if (CpuTexture)
        SDL_DestroyTexture(CpuTexture);
    CpuTexture = nullptr;
    // Sharp scaling: nearest to the whole multiple at or above, then one
    // smooth step down, the numbers of the CPU's scaler.
    int k = SharpMultiple(640, 480, fit.W, fit.H);
    int sw = fit.W, sh = fit.H;
    if (k * 640 != sw || k * 480 != sh) {
        ScaledTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 640 * k, 480 * k);
        if (ScaledTexture)
            SDL_SetTextureScaleMode(ScaledTexture, SDL_ScaleModeLinear);
    }
}

// The renderer and its textures go; none may be left dangling for a later
// return to it.
static void ForgetRenderer()
{
    for (SDL_Texture** texture : { &FrameTexture, &ScaledTexture, &CpuTexture }) {
        if (*texture)
            SDL_DestroyTexture(*texture);
        *texture = nullptr;
    }
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
}

// Leaves the renderer for the window's surface: the CPU scales each frame
// and the window system copies it. Without vsync there, frames are paced.
// The surface is had and checked first: where there is none the renderer
// stays as it was, and the frame never freezes.
static bool UseWindowSurface()
{
    if (NoSurface)
        return false;
    // X11 has a plain framebuffer (shared memory), which SDL would otherwise
    // put behind an OpenGL texture. SDL decides once, at the first surface,
    // so this comes before it.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface || !Scalable(surface->format->format)) {
        NoSurface = true;
        return false;
    }
    ForgetRenderer();
    std::snprintf(RendererName, sizeof RendererName, "software/%s", DriverName);
    CpuPath = true;
    Paced = true;
    SDL_DisplayMode mode;
    RefreshHz = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(Window), &mode) == 0 ? mode.refresh_rate : 0;
    SDL_ShowCursor(SDL_DISABLE);
    FitShownArea();
    return true;
}

// A renderer, with vsync when asked and it can be had, and the frame's
// streaming texture on it.
static bool CreateRenderer(bool vsync)
{
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    Renderer = SDL_CreateRenderer(Window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
    if (!Renderer && vsync)
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!Renderer)
        Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Renderer)
        return false;
    FrameTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    if (!FrameTexture)
        return false;
    SDL_SetTextureScaleMode(FrameTexture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(FrameTexture, SDL_BLENDMODE_NONE);
    return true;
}

// Stays with the renderer: the GPU scales each frame.
static bool UseRenderer()
{
    std::snprintf(RendererName, sizeof RendererName, "gpu/%s", DriverName);
    RestartRendererJudgement(); // a new renderer is judged afresh
    // Trust the display's vsync only where it runs at about 60 Hz; otherwise
    // (no vsync, 120/144 Hz, or a rate nobody reports) pace to 60 ourselves.
    SDL_RendererInfo info;
    SDL_DisplayMode mode;
    bool hasVsync = SDL_GetRendererInfo(Renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    bool sixty = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(Window), &mode) == 0 && mode.refresh_rate >= 59
        && mode.refresh_rate <= 61;
    Paced = !(hasVsync && sixty);
    RefreshHz = mode.refresh_rate;
    // Two clocks would beat against each other: when pacing, the renderer must not wait as well.
    if (Paced && hasVsync)
        SDL_RenderSetVSync(Renderer, 0);
    SDL_ShowCursor(SDL_DISABLE);
    FitShownArea();
    return true;
}

// SDL 2.26's Wayland driver has no framebuffer of its own: its window
// surface would be a renderer's streaming texture at the window's logical
// size, one copy more than ours and doubled again on a scale-2 output. Where
// the renderer draws more pixels than the window has points (HiDPI), a
// surface would be doubled likewise. There the CPU scales into our own
// texture at the renderer's pixels.
static bool SurfaceBehindTexture()
{
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0)
        return true;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(Window, &w, &h);
    return Renderer && SDL_GetRendererOutputSize(Renderer, &pw, &ph) == 0 && (pw != w || ph != h);
}

// The CPU scales into a streaming texture that the renderer only copies 1:1
// to the screen: far less than its own scaling passes cost. The renderer
// path must be in place; it stays where no texture can be had.
static void UseCpuTexture()
{
    if (NoCpuTexture)
        return;
    CpuTextured = true;
    FitShownArea();
    if (CpuTexture) {
        std::snprintf(RendererName, sizeof RendererName, "software/%s", DriverName);
        // Paced by us, as on the window's surface: a vsync wait blocks until
        // the compositor has drawn, and weston without a GPU drew a scale-2
        // output at 20 to 40 frames a second where pacing held 60.
        Paced = true;
        SDL_RenderSetVSync(Renderer, 0);
        return;
    }
    CpuTextured = false;
    NoCpuTexture = true;
    FitShownArea();
}

bool LeaveGpu()
{
    if (CpuPath || CpuTextured)
        return true;
    if (!SurfaceBehindTexture() && SurfaceFormatKnown() && UseWindowSurface())
        return true;
    if (!Renderer)
        return false;
    UseCpuTexture();
    return true;
}

// The present path for the new window: the renderer where a GPU stands
// behind it, else the CPU scaler. The renderer's path is made whole first,
// so a cheaper one that fails leaves a working picture behind.
static bool MakePresentPath(bool vsync)
{
    AskedVsync = vsync;
    PathAsked asked = AskedPath();
    if (asked == PathAsked::Cpu && !SurfaceBehindTexture() && SurfaceFormatKnown() && UseWindowSurface())
        return true; // no renderer is even made
    if (!CreateRenderer(vsync))
        return false;
    bool software = NameRenderer();
    UseRenderer();
    if (asked == PathAsked::Cpu || (software && asked != PathAsked::Gpu))
        return LeaveGpu();
    return true;
}

static void DestroyDisplay()
{
    CpuPath = false;
    CpuTextured = false;
    if (CpuTexture)
        SDL_DestroyTexture(CpuTexture);
    CpuTexture = nullptr;
    Staging.clear();
    if (ScaledTexture)
        SDL_DestroyTexture(ScaledTexture);
    if (FrameTexture)
        SDL_DestroyTexture(FrameTexture);
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    if (Window)
        SDL_DestroyWindow(Window);
    ScaledTexture = FrameTexture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
}

bool CpuPathForced() { return AskedPath() != PathAsked::Either; }

DisplayFacts CurrentDisplayFacts()
{
    return { RendererName, RefreshHz, Paced || RefreshHz <= 0 ? 1000.0 / 60.0 : 1000.0 / RefreshHz };
}

// The viewer asked for a window instead of full screen: as large as asked but
// no larger than the desktop's usable area, centred, an ordinary window.
static bool OpenViewerWindow(const char* title, int scale, bool vsync)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (scale > 1 && (640 * scale > usable.w || 480 * scale > usable.h))
            scale--;
    // High-DPI: on a scaled desktop the renderer draws at the device's own
    // pixels, so the picture stays sharp rather than being doubled after.
    Window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!Window || !MakePresentPath(vsync)) {
        DestroyDisplay();
        return false;
    }
    SDL_ShowCursor(SDL_ENABLE); // a window shares the desktop: leave the pointer alone
    return true;
}

// A borderless window over the whole desktop at its own mode: the desktop's
// video mode is never changed, so nothing needs restoring after a crash.
bool DeviceOpenDisplay(const char* title, DeviceDisplayRequest request)
{
    if (!StartVideo())
        return false;
    if (request.WindowScale > 0)
        return OpenViewerWindow(title, request.WindowScale, request.Vsync);
    bool vsync = request.Vsync;
    // SDL lists the primary display first; its bounds place the window on
    // it, wherever it sits among the others.
    SDL_Rect primary;
    if (SDL_GetDisplayBounds(0, &primary) != 0)
        return false;
    Window = SDL_CreateWindow(title, primary.x, primary.y, primary.w, primary.h,
        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!Window || !MakePresentPath(vsync)) {
        DestroyDisplay();
        return false;
    }
    return true;
}

bool OpenWindowed(int width, int height, const char* title)
{
    if (!StartVideo())
        return false;
    Window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!Window || !MakePresentPath(true)) {
        DestroyDisplay();
        return false;
    }
    return true;
}

void CloseScreen()
{
    DestroyDisplay();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
