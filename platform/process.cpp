// The process around the show: quit requests, messages and the CPU figure,
// straight from the operating system's seam (platform/os/os.h).
#include <atomic>

#include "platform/device/device.h"
#include "platform/os/os.h"
#include "platform/process.h"
#include "platform/screen.h"

static std::atomic<bool> QuitAsked { false }; // SIGINT, SIGTERM or SIGHUP (Ctrl+C, ...) arrived
static std::atomic<bool> MessageUp { false }; // a message box is showing

// A quit while a message box is up ends the program as OK would: status 1,
// and the box (a child process on X11) goes too.
static void OnQuitRequest()
{
    if (MessageUp)
        OsEndNow(1);
    QuitAsked = true;
}

void StartProcess()
{
    OsCatchQuitRequests(OnQuitRequest);
    OsOpenStandardStreams();
}

bool QuitRequested() { return QuitAsked; }
void RequestQuit() { QuitAsked = true; }
double ProcessCpuMs() { return OsProcessCpuMs(); }

void ShowMessage(const char* title, const char* text, int)
{
    MessageUp = true;
    if (QuitAsked)
        OsEndNow(1);
    DeviceMessage(title, text);
    MessageUp = false;
}
