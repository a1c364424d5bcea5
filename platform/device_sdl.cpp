// The desktop device: SDL2 drives X11, the renderer, the keyboard, the audio
// device and message boxes. This is the only file that includes SDL.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/os.h"
#include "platform/sharp_scale.h"

using Clock = std::chrono::steady_clock;

static const Clock::time_point ProgramStart = Clock::now(); // Millis() origin
static SDL_Window* Window = nullptr;
static SDL_Renderer* Renderer = nullptr;
static SDL_Texture* FrameTexture = nullptr;  // the 640 x 480 frame, nearest sampling
static SDL_Texture* ScaledTexture = nullptr; // the frame at a whole multiple, smoothed to the screen
static SDL_Rect ShownArea;                   // largest 4:3 rectangle of the window
static bool Paced = true;                    // sleep to 60 Hz ourselves
static double NextFrameAt = 0;               // ms, when pacing
static SDL_AudioDeviceID Audio = 0;
static DeviceMixFn Mixer = nullptr;
static bool CpuPath = false;                  // frames go through the CPU scaler into the window's surface
static SharpScalePlan SurfacePlan;            // its tables for the shown area
static bool SurfaceSwap = false;              // the surface keeps blue in the lowest byte
static std::vector<uint32_t> Staging;         // 32-bit shown area for a 16-bit window, converted once per frame
static char RendererName[96] = "none";        // path/driver/GL renderer, for --stats
static char DriverName[80] = "forced";        // driver/GL renderer, no spaces; "forced" when none was made
static int RefreshHz = 0;                     // the display's own report, 0 when it gives none
static std::atomic<bool> QuitAsked { false }; // SIGINT or SIGTERM (Ctrl+C, ...) arrived
static std::atomic<bool> MessageUp { false }; // a message box is showing
static double GpuPresentCost[16];             // ms each of the first renderer presents cost, pacing left out
static int GpuPresentsTimed = 0;              // how many of them were taken so far

int64_t DeviceMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ProgramStart).count();
}

static double PreciseMillis() { return std::chrono::duration<double, std::milli>(Clock::now() - ProgramStart).count(); }

// A quit signal cuts the sleep short, so start-up's settle never delays it.
void DeviceSleep(int64_t ms) { OsSleepMs(ms); }

// A quit while a message box is up ends the program as OK would: status 1,
// and the box (a child process on X11) goes too.
static void OnQuitRequest()
{
    if (MessageUp)
        OsEndNow(1);
    QuitAsked = true;
}

void DeviceStartProcess()
{
    OsCatchQuitRequests(OnQuitRequest);
    OsOpenStandardStreams();
}

bool DeviceQuitRequested() { return QuitAsked; }
double DeviceCpuMs() { return OsProcessCpuMs(); }

uint64_t DeviceRandomSeed()
{
    return uint64_t(std::chrono::system_clock::now().time_since_epoch().count())
        ^ uint64_t(Clock::now().time_since_epoch().count());
}

// Any exit() (a library's error handler included) runs this before the
// static destructors free what the audio thread reads.
static void CloseAudioAtExit()
{
    if (Audio)
        SDL_CloseAudioDevice(Audio);
    Audio = 0;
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

static bool StartVideo()
{
    // The show handles SIGINT and SIGTERM itself, through its exit sequence.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Windows: sizes in real pixels on every monitor, so a scaled desktop
    // neither blurs the picture nor misplaces it (other systems ignore it).
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    if (DrawsNowhere()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    CatchDisplayLoss();
    return true;
}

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
// (15 or 16 bits per pixel) takes the scaled area through a 32-bit staging
// buffer, converted once per frame: still far cheaper than the renderer's
// passes. Any other format stays with the renderer.
static bool SixteenBit(Uint32 format)
{
    return SDL_ISPIXELFORMAT_PACKED(format) && (SDL_BITSPERPIXEL(format) == 15 || SDL_BITSPERPIXEL(format) == 16);
}

static bool SurfaceFormatKnown()
{
    Uint32 f = SDL_GetWindowPixelFormat(Window);
    SurfaceSwap = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
    return SurfaceSwap || f == SDL_PIXELFORMAT_BGR888 || f == SDL_PIXELFORMAT_ABGR8888 || SixteenBit(f);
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
    Staging.clear();
    if (SixteenBit(surface->format->format))
        Staging.resize(size_t(ShownArea.w) * size_t(ShownArea.h));
    SDL_UpdateWindowSurface(Window);
}

// Largest 4:3 area of the window, centred; the rest stays black.
static void FitShownArea()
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
    // Sharp scaling: whole-multiple nearest first, then one smooth step.
    int k = SharpMultiple(640, 480, fit.W, fit.H);
    int sw = fit.W, sh = fit.H;
    if (ScaledTexture)
        SDL_DestroyTexture(ScaledTexture);
    ScaledTexture = nullptr;
    if (k * 640 != sw || k * 480 != sh) {
        ScaledTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 640 * k, 480 * k);
        if (ScaledTexture)
            SDL_SetTextureScaleMode(ScaledTexture, SDL_ScaleModeLinear);
    }
}

// Leaves the renderer for the window's surface: the CPU scales each frame
// and the window system copies it. Without vsync there, frames are paced.
static bool UseWindowSurface()
{
    std::snprintf(RendererName, sizeof RendererName, "software/%s", DriverName);
    if (FrameTexture)
        SDL_DestroyTexture(FrameTexture);
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    FrameTexture = nullptr;
    Renderer = nullptr;
    // SDL would otherwise put the surface behind an OpenGL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(Window))
        return false;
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
    GpuPresentsTimed = 0; // a new renderer is judged afresh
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

// The present path for the new window: the renderer where a GPU stands
// behind it, else the CPU scaler into the window's surface.
static bool MakePresentPath(bool vsync)
{
    PathAsked asked = AskedPath();
    if (asked == PathAsked::Cpu && SurfaceFormatKnown())
        return UseWindowSurface(); // no renderer is even made
    if (!CreateRenderer(vsync))
        return false;
    if (NameRenderer() && asked != PathAsked::Gpu && SurfaceFormatKnown())
        return UseWindowSurface();
    return UseRenderer();
}

static void DestroyDisplay()
{
    CpuPath = false;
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

const char* DeviceRendererName() { return RendererName; }
int DeviceRefreshHz() { return RefreshHz; }
double DeviceFramePeriodMs() { return Paced || RefreshHz <= 0 ? 1000.0 / 60.0 : 1000.0 / RefreshHz; }

// The viewer asked for a window instead of full screen: as large as asked but
// no larger than the desktop's usable area, centred, an ordinary window.
static bool OpenViewerWindow(const char* title, int scale, bool vsync)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (scale > 1 && (640 * scale > usable.w || 480 * scale > usable.h))
            scale--;
    Window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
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
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    Window = SDL_CreateWindow(
        title, 0, 0, desktop.w, desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!Window || !MakePresentPath(vsync)) {
        DestroyDisplay();
        return false;
    }
    return true;
}

bool DeviceOpenWindowed(int width, int height, const char* title)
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

void DeviceCloseDisplay()
{
    DestroyDisplay();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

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

// Red-lowest words to a 16-bit window's pixels, each channel keeping its top
// bits as SDL's own conversion does. The shifts are the same for every
// pixel, so the loop runs on vector registers.
static void ConvertTo16(const uint32_t* from, int w, int h, const SDL_PixelFormat* f, uint8_t* to, int pitch)
{
    const uint32_t rLoss = f->Rloss, gLoss = f->Gloss, bLoss = f->Bloss;
    const uint32_t rShift = f->Rshift, gShift = f->Gshift, bShift = f->Bshift;
    for (int y = 0; y < h; y++) {
        const uint32_t* in = from + size_t(y) * size_t(w);
        auto* out = reinterpret_cast<uint16_t*>(to + size_t(y) * size_t(pitch));
        for (int x = 0; x < w; x++) {
            uint32_t p = in[x];
            out[x] = uint16_t(((p & 0xffu) >> rLoss) << rShift | ((p >> 8 & 0xffu) >> gLoss) << gShift
                | ((p >> 16 & 0xffu) >> bLoss) << bShift);
        }
    }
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
    if (!surface || width != SurfacePlan.SourceW || height != SurfacePlan.SourceH || ShownArea.w != SurfacePlan.DestW
        || ShownArea.h != SurfacePlan.DestH || ShownArea.x + ShownArea.w > surface->w
        || ShownArea.y + ShownArea.h > surface->h)
        return;
    bool sixteen = SixteenBit(surface->format->format);
    if (sixteen && Staging.size() != size_t(ShownArea.w) * size_t(ShownArea.h))
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    auto* origin = static_cast<uint8_t*>(surface->pixels) + size_t(ShownArea.y) * size_t(surface->pitch)
        + size_t(ShownArea.x) * surface->format->BytesPerPixel;
    if (sixteen) {
        RunSharpScale(SurfacePlan, pixels, reinterpret_cast<uint8_t*>(Staging.data()), ShownArea.w * 4, false);
        ConvertTo16(Staging.data(), ShownArea.w, ShownArea.h, surface->format, origin, surface->pitch);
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
    if (GpuPresentsTimed >= warmUp + count || AskedPath() != PathAsked::Either)
        return;
    if (GpuPresentsTimed >= warmUp)
        GpuPresentCost[GpuPresentsTimed - warmUp] = costMs;
    if (++GpuPresentsTimed < warmUp + count)
        return;
    std::nth_element(GpuPresentCost, GpuPresentCost + count / 2, GpuPresentCost + count);
    if (GpuPresentCost[count / 2] > 1.5 * 1000.0 / 60.0 && SurfaceFormatKnown())
        UseWindowSurface();
}

void DevicePresent(const uint32_t* pixels, int width, int height)
{
    if (CpuPath) {
        PresentToSurface(pixels, width, height);
        return;
    }
    if (!Renderer)
        return;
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
    double paced = 0;
    if (Paced) {
        double before = PreciseMillis();
        PaceTo60();
        paced = PreciseMillis() - before;
    }
    SDL_RenderPresent(Renderer);
    SDL_PumpEvents();
    JudgeRenderer(PreciseMillis() - started - paced);
}

static int KeyCode(SDL_Keycode sym)
{
    if (sym == SDLK_ESCAPE)
        return 27;
    if (sym == SDLK_SPACE)
        return 32;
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
            out[n++] = { 27, true }; // closing the window ends the show like Escape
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
// The callback asks for frames when the output has room for a buffer. The
// clock it keeps is the sound heard at the moment the frame drawn now
// reaches the screen, so that the show draws what will be heard when it is
// seen: the frames consumed, less the output's latency, plus the picture's
// own (the pacing to 60 Hz, the present, and the frame by which the show
// draws a new slot after its time). The two latencies were measured as one
// figure, sound minus picture at the show's flashes (tests/sync), with
// PulseAudio and Xvfb.
//
// A callback that starts late (a busy machine keeps the audio thread
// waiting) says nothing about when its frames play: the output still has the
// previous buffer to play. So each callback gives one estimate of when the
// output's frame 0 played (its start less the frames mixed before it), and
// the clock uses the median of the last few: late starts and the bursts
// after a stall move it only when most callbacks agree. The clock never runs
// past the frames handed over, so a real stall stops it at once.
constexpr double ShownLatencyMs = 57.0; // picture latency less sound latency, beyond one buffer
constexpr int ReportsKept = 15;         // callbacks the clock's origin is the median of

static std::mutex HeardLock;         // guards the callbacks' reports; held only to copy them
static double OriginMs[ReportsKept]; // per callback: its start less the time of the frames before it
static int Reports = 0;              // callbacks reported since the output opened
static int64_t Delivered = 0;        // frames handed to the output so far
static int64_t MixedFrames = 0;      // audio thread only: frames mixed since the output opened
static int AudioRate = 44100;        // the output's rate
static int LatencyFrames = 0;        // mixed but not yet heard when a callback begins
static double LastHeardMs = 0;       // show thread: the sound clock never goes back
static int64_t Underruns = 0;        // runs of callbacks that came after the output had played all it had
static bool CallbackLate = false;    // the last callback was one of them

// The median of the first n of the callbacks' origins, from a copy the
// caller owns (the reports themselves stay in callback order).
static double MedianOrigin(double* copy, int n)
{
    std::nth_element(copy, copy + n / 2, copy + n);
    return copy[n / 2];
}

// A callback normally comes as the output makes room for one buffer; one
// that comes more than a buffer later than the median callback says the
// output played everything it held first and ran dry. A run of late
// callbacks (the burst after a stop) is one underrun. Called under HeardLock.
static void NoteLateCallback(double now)
{
    int n = std::min(Reports, ReportsKept);
    if (n < 3)
        return;
    double origins[ReportsKept];
    std::copy(OriginMs, OriginMs + n, origins);
    double due = MedianOrigin(origins, n) + double(MixedFrames) * 1000.0 / AudioRate;
    bool late = now - due > double(LatencyFrames) * 1000.0 / AudioRate;
    if (late && !CallbackLate)
        ++Underruns;
    CallbackLate = late;
}

static void SDLCALL AudioCallback(void*, Uint8* stream, int len)
{
    double now = PreciseMillis();
    int frames = len / 4;
    Mixer(reinterpret_cast<int16_t*>(stream), frames);
    std::lock_guard<std::mutex> hold(HeardLock);
    NoteLateCallback(now);
    OriginMs[Reports % ReportsKept] = now - double(MixedFrames) * 1000.0 / AudioRate;
    ++Reports;
    MixedFrames += frames;
    Delivered = MixedFrames;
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
    Reports = 0;
    Delivered = MixedFrames = 0;
    LastHeardMs = 0;
    Underruns = 0;
    CallbackLate = false;
    Audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Audio == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    AudioRate = have.freq > 0 ? have.freq : rate;
    LatencyFrames = have.samples;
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
    double origins[ReportsKept];
    int n;
    int64_t delivered;
    {
        std::lock_guard<std::mutex> hold(HeardLock);
        n = std::min(Reports, ReportsKept);
        std::copy(OriginMs, OriginMs + n, origins);
        delivered = Delivered;
    }
    if (n == 0)
        return LastHeardMs;
    double origin = MedianOrigin(origins, n);
    double latencyMs = double(LatencyFrames) * 1000.0 / AudioRate - ShownLatencyMs;
    double heard = PreciseMillis() - origin - latencyMs;
    heard = std::min(heard, double(delivered) * 1000.0 / AudioRate - latencyMs);
    LastHeardMs = std::max(LastHeardMs, heard);
    return LastHeardMs;
}

int64_t DeviceAudioUnderruns()
{
    std::lock_guard<std::mutex> hold(HeardLock);
    return Underruns;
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

// Without any display the box fails at once; standard error always has it.
void DeviceMessage(const char* title, const char* text)
{
    MessageUp = true;
    if (QuitAsked)
        OsEndNow(1);
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, Window);
    MessageUp = false;
}

void DeviceExit(int status)
{
    SDL_Quit();
    std::fflush(nullptr);
    std::exit(status);
}
