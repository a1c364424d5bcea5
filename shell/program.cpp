// The sequencer: start-up in a fixed order, the two intro phases, one frame
// loop over the timeline, and the exit sequence.
#include "shell/program.h"

#include "platform/process.h"
#include "shell/assets.h"
#include "shell/ending.h"
#include "shell/playback_stats.h"
#include "shell/timeline.h"

bool ShowRunning = false;
int64_t ShowStart = 0;
int32_t CurrentSlot = 0;
int32_t SwitchIndex = 0;
int64_t FrameTime = 0;
int64_t SkipRemainder = 0;
Phase CurrentPhase = Phase::StartUp;
int64_t SceneShowTime = 0;
int32_t SceneSlot = 0;
static ViewerOptions Viewer; // what QuillmoorMain was asked: the window scale and --stats

// Show frames count under the slot whose scene drew them; the rest only
// time start-up.
static void PresentShowFrame() { PresentAndNote(CurrentPhase == Phase::Show ? SceneSlot : -1); }

void BuildSceneData()
{
    LoadSprites();
    BuildFontGlyphs();
    CutHeartFrames();
    FillSceneTable();
    FillSwitchTimes();
    FillAngleTables();
    BuildStarField();
    BuildTunnelTables();
    PrepareLightBlobs();
}

static void StartUp()
{
    ShowRunning = true;
    StartServices();
    OpenDisplay(true, Viewer.WindowScale);
    BuildSceneData();
    // The music sits on its channel, paused at its start, until the show begins.
    StartSound(Music);
    SetVolume(Music, 70);
    SuspendSound(Music);
}

// Returns false when Escape ends the program from the loading phase.
static bool LoadingPhase()
{
    CurrentPhase = Phase::Loading;
    ShowStart = Millis();
    for (;;) {
        PollKeyboard();
        DrawLoadingFrame(LoadDisk);
        PresentShowFrame();
        if (IsKeyDown(KeyEscape))
            return false;
        if (WasKeyReleased(KeySpace) || Millis() - ShowStart > 5000)
            return true;
    }
}

static void SkipSlot()
{
    SkipRemainder = SwitchTimes[SwitchIndex] - (FrameTime - ShowStart);
    CurrentSlot++;
    if (CurrentSlot > 22)
        ShowRunning = false;
    SwitchIndex++;
    if (SwitchIndex > 22)
        SwitchIndex = 22;
    SetSoundPosition(Music, SwitchTimes[SwitchIndex - 1], 1);
    ShowStart -= SkipRemainder;
}

void RunShowFrame()
{
    PollKeyboard();
    SceneShowTime = Millis() - ShowStart;
    SceneSlot = CurrentSlot;
    SceneTable[CurrentSlot]();
    FrameTime = Millis();
    if (FrameTime - ShowStart > SwitchTimes[SwitchIndex]) {
        if (CurrentSlot < 22) {
            CurrentSlot++;
            SwitchIndex++;
        } else {
            ShowRunning = false;
        }
    }
    if (IsKeyDown(KeyEscape))
        ShowRunning = false;
    if (WasKeyReleased(KeySpace))
        SkipSlot();
    PresentShowFrame();
}

[[noreturn]] static void ExitSequence()
{
    CurrentPhase = Phase::Exit;
    HaltSound(Music);
    ReleaseAllSprites();
    ReleaseSound(Music);
    ReleaseSound(LoadDisk);
    ReleaseSound(TurnOffTV);
    ReleaseSound(Horror);
    CloseScreen();
    EndProgram(0);
}

int QuillmoorMain(const ViewerOptions& options)
{
    Viewer = options;
    PrintStatsAtEnd(options.Stats);
    SeedRandom(PlatformRandomSeed());
    StartUp();
    CurrentPhase = Phase::Disk;
    DiskIntro();
    if (!LoadingPhase())
        ExitSequence();
    HaltSound(LoadDisk);
    CurrentSlot = 0;
    SwitchIndex = 0;
    CurrentPhase = Phase::Show;
    ShowStart = Millis();
    // From here the music is the timer: the picture shows what is heard.
    SyncClockToSound();
    ContinueSound(Music);
    while (ShowRunning)
        RunShowFrame();
    ExitSequence();
}
