// The operating system under the browser build: a page has no signals, no
// standard streams to guard, no CPU clock and no display to lose.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"

void OsOpenStandardStreams() { }
void OsCatchQuitRequests(void (*)()) { }

void OsEndNow(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void OsSleepMs(int64_t ms) { emscripten_sleep(unsigned(ms)); }
double OsProcessCpuMs() { return -1; }
void OsCatchDisplayLoss(int (*)(void*)) { }
bool OsSoftwareAdapter() { return false; }

void OsHoldStandardError() { }
void OsReleaseStandardError(bool) { }

// The page's build has no threads: everything runs on the page's own.
OsThread* OsStartThread(void (*)(void*), void*, int) { return nullptr; }
void OsJoinThread(OsThread*) { }
