// The display: full screen or the viewer's window, and each finished frame
// handed to the device.
#include "platform/device/device.h"
#include "platform/draw/compositor.h"
#include "platform/process.h"
#include "platform/screen.h"

static double PresentedAt = -1; // real ms of the last present, -1 before one

bool OpenFullScreen(int width, int height, int, const char* title, bool sync, int)
{
    // The frame is always 640 x 480; the device scales it to the screen.
    if (width != FrameW || height != FrameH)
        return false;
    return DeviceOpenDisplay(title, { 0, sync });
}

bool OpenViewerWindow(int scale, const char* title) { return DeviceOpenDisplay(title, { scale, true }); }

void PresentFrame()
{
    DevicePresent(FrameWords(), FrameW, FrameH);
    PresentedAt = RealMs();
}

double PresentedAtMs() { return PresentedAt; }
int FrameWidth() { return FrameW; }
int FrameHeight() { return FrameH; }
