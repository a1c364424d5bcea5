// The keyboard: the device's key events folded into held and released keys.
#include "platform/device/device.h"
#include "platform/process.h"
#include "platform/screen.h"

// A tap can go down and up between two polls (a fast typist, xdotool); it
// still counts as held for that poll and as released once, so Escape and
// Space never go unseen.

static bool KeyHeld[256];     // down as of the last poll
static bool KeyTapped[256];   // went down during the last poll's events
static bool KeyReleased[256]; // let go during the last poll, not yet read

bool StartKeyboard()
{
    for (int k = 0; k < 256; k++)
        KeyHeld[k] = KeyTapped[k] = KeyReleased[k] = false;
    return true;
}

void StopKeyboard() { }

void PollKeyboard()
{
    for (int k = 0; k < 256; k++)
        KeyTapped[k] = KeyReleased[k] = false;
    DeviceKey events[64];
    int n;
    while ((n = DevicePollKeys(events, 64)) > 0) {
        for (int i = 0; i < n; i++) {
            int k = events[i].key;
            if (k < 0 || k > 255)
                continue;
            if (events[i].down) {
                KeyTapped[k] = !KeyHeld[k] || KeyTapped[k];
                KeyHeld[k] = true;
            } else if (KeyHeld[k]) {
                KeyHeld[k] = false;
                KeyReleased[k] = true;
            }
        }
    }
    // A quit request ends the show the way Escape does: through the exit sequence.
    if (QuitRequested())
        KeyTapped[KeyEscape] = true;
}

bool IsKeyDown(int key) { return key >= 0 && key < 256 && (KeyHeld[key] || KeyTapped[key]); }

bool WasKeyReleased(int key)
{
    if (key < 0 || key > 255 || !KeyReleased[key])
        return false;
    KeyReleased[key] = false;
    return true;
}
