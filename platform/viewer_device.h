// Viewer choices a device may honour, read from the desktop program's
// command line; the show never sees them. The desktop device honours them
// all; the browser has no command line and keeps its defaults.
#pragma once

// Before the display opens: 0 keeps full screen; 1..4 makes the full-screen
// request open a resizable, centred window of 640 x 480 times the scale
// (smaller when the desktop is), with the same sharp 4:3 picture.
void DeviceUseWindow(int scale);

// Playback figures (--stats). Before anything opens: `presented` is called
// right after each frame reached the window system, with the time in ms
// since program start; `atExit` runs first thing when the program ends.
// Without this call nothing is timed.
using DevicePresentHook = void (*)(double atMs);
void DeviceCollectStats(DevicePresentHook presented, void (*atExit)());
double DeviceSleptMs();             // time the show slept (the settle), ms, while collecting
const char* DeviceRendererName();   // "gpu/driver/GL_renderer" or "software/...", no spaces
int DeviceRefreshHz();              // what the display reports, 0 when it does not say
double DeviceFramePeriodMs();       // the rhythm frames are presented at: vsync's, or 60 Hz when paced
