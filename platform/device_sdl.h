// Viewer choices only the desktop device honours; the show never sees them.
#pragma once

// Before the display opens: 0 keeps full screen; 1..4 makes the full-screen
// request open a resizable, centred window of 640 x 480 times the scale
// (smaller when the desktop is), with the same sharp 4:3 picture.
void DeviceUseWindow(int scale);
