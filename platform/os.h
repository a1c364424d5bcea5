// What differs between operating systems below the core and the desktop
// device. Exactly one of os_posix.cpp or os_windows.cpp is linked into each
// executable.
#pragma once

// onQuit runs when the user or the system asks the program to end (SIGINT or
// SIGTERM; Ctrl+C, Ctrl+Break or a closing console). It may run in a signal
// handler or on another thread: it only sets flags or calls OsEndNow.
void OsCatchQuitRequests(void (*onQuit)());

// Ends the process at once with `status`, ending first any child process the
// program started through a library (SDL's message box is one on X11). Safe
// in a signal handler.
[[noreturn]] void OsEndNow(int status);

double OsProcessCpuMs(); // user plus system CPU time of this process so far

// For the desktop device. Makes onLost run when the X display's connection
// breaks, through the Xlib SDL loaded; nothing where there is no X.
void OsCatchDisplayLoss(int (*onLost)(void*));
// True when the system says its Direct3D adapter is a software rasteriser
// (Windows' basic render driver, WARP); OpenGL's name is the device's to read.
bool OsSoftwareAdapter();
