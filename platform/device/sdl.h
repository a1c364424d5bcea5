// Between the desktop device's own files (sdl_*.cpp): the window and its
// present path, which the video, present and input files share. Only these
// files include SDL.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/device/sharp_scale.h"

extern SDL_Window* Window;
// The show's one window; null while none is open.
extern SDL_Renderer* Renderer;
// The GPU path's renderer; null on the CPU path.
extern SDL_Texture* FrameTexture;
// The 640 x 480 frame on the GPU path, nearest sampling.
extern SDL_Texture* ScaledTexture;
// The frame at a whole multiple, smoothed to the screen; null when the multiple fits exactly.
extern SDL_Texture* CpuTexture;
// The CPU path's output where the window's surface is missing or would not be
// at device pixels (Wayland, HiDPI); null otherwise.
extern SDL_Rect ShownArea;
// Largest 4:3 rectangle of the window.
extern bool Paced;
// Presents are paced to 60 Hz by us, not by the display's vsync.
extern bool CpuPath;
// Frames go through the CPU scaler into the window's surface.
extern SharpScalePlan SurfacePlan;
// The CPU scaler's tables for the shown area.
extern bool SurfaceSwap;
// The window's surface keeps blue in the lowest byte.
extern std::vector<uint32_t> Staging;
// 32-bit shown area for a 16-bit window, converted once per frame.

double PreciseMillis();
// Monotonic ms since program start, unrounded (sdl_system.cpp).
void CloseAudioAtExit();
// Stops the audio device before anything it reads is freed (sdl_audio.cpp).
bool AudioAbandoned();
// A device or an attempt to open one would not let go in time (a hung sound
// server): SDL cannot be shut down, only the process ended.
void FitShownArea();
// Fits the shown area (and the CPU path's tables) to the window's new size (sdl_video.cpp).
bool Converted(Uint32 format);
// A packed 15-, 16- or 30-bit pixel format: the CPU path goes through Staging.
bool LeaveGpu();
// The CPU scales from now on: into the window's surface (where the window
// system has a framebuffer of its own), else into CpuTexture; each is checked
// before the renderer's path is left, and where neither can be had the
// renderer stays. False only when no path is left at all.
bool CpuPathForced();
// QUILLMOOR_PRESENT names a path: the first frames' cost does not choose it.
void RestartRendererJudgement();
// A new renderer is judged afresh by its first presents (sdl_present.cpp).
bool StartVideo();
// SDL's video on a display that shows something; false without one (sdl_system.cpp).
