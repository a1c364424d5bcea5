// What differs between operating systems: the platform core's one way to
// the system below the devices. Exactly one of posix.cpp, windows.cpp or
// web.cpp is linked into each executable.
#pragma once
#include <cstdint>

void OsOpenStandardStreams();
// Descriptors 0-2 that the parent closed are opened on the null device, so
// no file or display connection opened later is handed one of them (stray
// error text would go into it). Call before anything opens a file.
void OsCatchQuitRequests(void (*onQuit)());
// onQuit runs when the user or the system asks the program to end (SIGINT,
// SIGTERM or SIGHUP, unless SIGHUP was ignored from the start; Ctrl+C,
// Ctrl+Break or a closing console). It may run in a signal handler or on
// another thread: it only sets flags or calls OsEndNow.
[[noreturn]] void OsEndNow(int status);
// Ends the process at once with `status`, ending first any child process the
// program started through a library (SDL's message box is one on X11). Safe
// in a signal handler.
void OsSleepMs(int64_t ms);
// Sleeps ms; where the system allows, a quit request cuts it short.
double OsProcessCpuMs();
// User plus system CPU time of this process so far; negative where unknown.
void OsHoldStandardError();
// What anything writes to standard error from now on (a library trying one
// sound or video driver after another) is held back...
void OsReleaseStandardError(bool show);
// ...until this: then written out when show is true, or dropped when a
// message of ours is about to say the same. Nothing where there is no
// descriptor 2 to hold.

void OsCatchDisplayLoss(int (*onLost)(void*));
// For the desktop device. Makes onLost run when the X display's connection
// breaks, through the Xlib SDL loaded; nothing where there is no X.
bool OsSoftwareAdapter();
// True when the system says its Direct3D adapter is a software rasteriser
// (Windows' basic render driver, WARP); OpenGL's name is the device's to read.

struct OsThread;
OsThread* OsStartThread(void (*run)(void*), void* argument, int stackBytes);
// run(argument) on a thread of its own with a stack of stackBytes; null when
// the system gives no thread (a limit on threads or on memory), so the
// caller can say so instead of the program aborting. None under WebAssembly.
void OsJoinThread(OsThread* thread);
// Waits for run to return and frees the handle.
