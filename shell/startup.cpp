// Bringing up the services and the display before anything is drawn. A
// failure shows its message and ends the program with status 1.
#include <cstdlib>
#include <new>
#include <string>

#include "platform/process.h"
#include "shell/assets.h"
#include "shell/ending.h"
#include "shell/program.h"
#include "shell/show.h"

SoundHandle Music, LoadDisk, TurnOffTV, Horror;

[[noreturn]] static void FailStartUp(const char* text)
{
    ShowMessage("Error", text, 0);
    EndProgram(1);
}

static SoundHandle LoadEmbeddedSound(const char* file)
{
    EndIfQuitRequested();
    const EmbeddedFile& f = FindEmbeddedFile(file);
    return SoundFromMemory(f.Data, f.Size);
}

// operator new found no memory: the show allocates during start-up, so this
// ends it as a failed start-up does. Saying so may need memory too; a
// second failure meanwhile ends the process at once.
static void OnOutOfMemory()
{
    static bool saying = false;
    if (saying)
        std::_Exit(1);
    saying = true;
    FailStartUp("Not enough memory");
}

// libpng and libvorbisfile are linked in and need no start of their own.
void StartServices()
{
    if (!std::get_new_handler()) // the capture tool has its own, which removes its part files
        std::set_new_handler(OnOutOfMemory);
    if (!StartAudio())
        FailStartUp("Can't sound initialize");
    if (!StartSprites() || !StartKeyboard())
        FailStartUp("Can't init sprite or keyboard");
    if (!(LoadDisk = LoadEmbeddedSound("LoadDisk.wav")))
        FailStartUp("Can't load LoadDisk");
    if (!(Music = LoadEmbeddedSound("Music.ogg")))
        FailStartUp("Can't load music");
    if (!(TurnOffTV = LoadEmbeddedSound("TurnOffTV.ogg")))
        FailStartUp("Can't load TurnOffTV");
    if (!(Horror = LoadEmbeddedSound("Horror.ogg")))
        FailStartUp("Can't load Horror");
}

// Without a full-screen window (or the viewer's window) the show goes on in
// the fallback window rather than with no display at all.
void OpenDisplay(bool fullScreen, int windowScale)
{
    bool open = fullScreen
        && (windowScale > 0 ? OpenViewerWindow(windowScale, "Quillmoor")
                            : OpenFullScreen(640, 480, 32, "Quillmoor", true, 60));
    if (fullScreen && !open && windowScale > 0) {
        std::string size = std::to_string(640 * windowScale) + " x " + std::to_string(480 * windowScale);
        ShowMessage("Error", ("Can't open the " + size + " window").c_str(), 0);
    } else if (fullScreen && !open) {
        ShowMessage("Error", "Can't open in fullscreen mode", 0);
    }
    if (!open && !OpenWindowed(640, 480, "Quillmoor"))
        FailStartUp("Can't open screen");
    SleepMs(500); // lets the screen settle after it changed
    EndIfQuitRequested();
}
