// What differs between operating systems below the desktop and headless
// devices and the capture tool. Exactly one of os_posix.cpp or os_windows.cpp
// is linked into each executable that has them; the core never calls them.
#pragma once
#include <cstdint>

// Descriptors 0-2 that the parent closed are opened on the null device, so
// no file or display connection opened later is handed one of them (stray
// error text would go into it). Call before anything opens a file.
void OsOpenStandardStreams();

// onQuit runs when the user or the system asks the program to end (SIGINT,
// SIGTERM or SIGHUP, unless SIGHUP was ignored from the start; Ctrl+C,
// Ctrl+Break or a closing console). It may run in a signal handler or on
// another thread: it only sets flags or calls OsEndNow.
void OsCatchQuitRequests(void (*onQuit)());

// Ends the process at once with `status`, ending first any child process the
// program started through a library (SDL's message box is one on X11). Safe
// in a signal handler.
[[noreturn]] void OsEndNow(int status);

// Sleeps ms; where the system allows, a quit request cuts it short.
void OsSleepMs(int64_t ms);

double OsProcessCpuMs(); // user plus system CPU time of this process so far


// For the desktop device. Makes onLost run when the X display's connection
// breaks, through the Xlib SDL loaded; nothing where there is no X.
void OsCatchDisplayLoss(int (*onLost)(void*));
// True when the system says its Direct3D adapter is a software rasteriser
// (Windows' basic render driver, WARP); OpenGL's name is the device's to read.
bool OsSoftwareAdapter();
