// The two intro phases before the show: the floppy disk going in while keys
// are typed, then the loading picture whose bar fills in random jerks.
#include "shell/assets.h"
#include "shell/ending.h"
#include "shell/playback_stats.h"
#include "shell/timeline.h"

static bool LoadingStarted = false;   // set on the first loading frame
static int64_t LoadingStart = 0;      // Millis() at the first loading frame
static bool LoadSoundStarted = false; // the loading sound has been started
static int64_t BarLeft = 52;          // left edge of this frame's rectangle, picture pixels
static int64_t BarWidth = 0;          // its width
static int64_t BarStep = 0;           // the last random step
static int64_t GrowLow = 200;         // show-clock window in which the next growth step may come
static int64_t GrowHigh = 400;        // likewise, upper end

namespace {

// A sound of the embedded catalogue, or the error box and the end of the
// program when it cannot be decoded.
SoundHandle LoadIntroSound(const char* file, const char* message)
{
    EndIfQuitRequested();
    const EmbeddedFile& f = FindEmbeddedFile(file);
    const SoundHandle s = SoundFromMemory(f.Data, f.Size);
    if (s == 0) {
        ShowMessage("Error", message, 0);
        EndProgram(1); // a start-up failure is not reported as success
    }
    return s;
}

} // namespace

void DiskIntro()
{
    const SoundHandle InsertDisk = LoadIntroSound("InsertDisk.wav", "Can't load InsertDisk");
    const SoundHandle ClavierEntry = LoadIntroSound("ClavierEntry.wav", "Can't load ClavierEntry");
    const int64_t start = Millis();
    int step = 0;      // how many of the two sounds have been started
    bool quit = false; // Escape was held
    do {
        ClearFrame(0);
        PollKeyboard();
        if (IsKeyDown(KeyEscape)) {
            quit = true; // this frame is neither drawn nor presented
            break;
        }
        BlitOpaque(FloppyPicture, 0, 0);
        PresentAndNote(-1);
        const int64_t elapsed = Millis() - start;
        if (elapsed >= 1000 && step == 0) {
            StartSound(InsertDisk);
            step = 1;
        }
        if (elapsed >= 2500 && step == 1) {
            StartSound(ClavierEntry);
            step = 2;
        }
    } while (!WasKeyReleased(KeySpace) && Millis() - start <= 5000);

    HaltSound(InsertDisk);
    HaltSound(ClavierEntry);
    ReleaseSound(InsertDisk);
    ReleaseSound(ClavierEntry);
    if (quit) {
        // The shell's own sounds go down with the sound service in EndProgram.
        ReleaseAllSprites();
        CloseScreen();
        EndProgram(0);
    }
}

void DrawLoadingFrame(SoundHandle sound)
{
    if (!LoadingStarted) {
        LoadingStart = Millis();
        LoadingStarted = true;
    }
    ClearFrame(0);
    // The bar is drawn into the picture itself, so it stays there for the
    // first scene of the show.
    if (BeginDraw(SpriteTarget(LoadingPicture))) {
        FillRect(int(BarLeft), 121, int(BarWidth), 14, MakeColor(255, 255, 255));
        EndDraw();
    }
    BlitOpaque(LoadingPicture, 0, 0);
    const int64_t now = Millis();
    if (!LoadSoundStarted) {
        StartSound(sound);
        LoadSoundStarted = true;
    }
    const int64_t elapsed = now - ShowStart;
    // The threshold is drawn afresh on every call, before the 900 ms gate is
    // looked at, so every frame takes one value from the random stream.
    const int64_t threshold = RandomBetween(int32_t(GrowHigh), int32_t(GrowLow));
    if (Millis() - LoadingStart > 900 && elapsed > threshold) {
        GrowHigh += elapsed;
        GrowLow += elapsed;
        if (BarLeft < 120) {
            BarLeft += BarStep;
            BarStep = RandomInt(20);
            BarWidth += BarStep;
        }
    }
}
