// What the operating system does for the desktop and headless devices: the
// process's standard streams, quit signals, sleeping, CPU time. One os_*.cpp
// per system implements it (os_posix.cpp, os_windows.cpp); only device_*.cpp call it.
#pragma once
#include <cstdint>

// The first step of main, before anything opens a file. Descriptors 0-2 are
// made open (on the null device where the parent closed them), so no later
// file or display connection is handed one of them and stray error text has
// nowhere to go but there; SIGINT and SIGTERM are caught from here on.
void OsStartProcess();

bool OsQuitRequested(); // SIGINT or SIGTERM has arrived since OsStartProcess

// Around a blocking message box that the window system shows from a child
// process of ours: a quit signal while it is up ends that child and then the
// program at once, with the status dismissing the box gives (1).
void OsMessageShowing(bool showing);

// Sleeps ms, or less when a quit signal arrives meanwhile.
void OsSleepMs(int64_t ms);

double OsCpuMs(); // user + system CPU time of the process so far, in ms

// For the desktop device. Makes onLost run when the X display's connection
// breaks, through the Xlib SDL loaded; nothing where there is no X.
void OsCatchDisplayLoss(int (*onLost)(void*));
// True when the system says its Direct3D adapter is a software rasteriser
// (Windows' basic render driver, WARP); OpenGL's name is the device's to read.
bool OsSoftwareAdapter();
