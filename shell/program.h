// The sequencer: start-up order, intro phases, the frame loop and the exit.
#pragma once
#include <cstdint>

#include "shell/viewer_options.h"

extern bool ShowRunning;      // the main loop runs while true
extern int32_t CurrentSlot;   // slot whose scene runs this frame, 0..22
extern int32_t SwitchIndex;   // SwitchTimes entry the show time is compared with, at most 22
extern int64_t FrameTime;     // Millis() right after the frame's scene returned
extern int64_t SkipRemainder; // time left in the slot a Space skip leaves

// Where the program is, for the capture tool's frame log.
enum class Phase
{
    StartUp,
    Disk,
    Loading,
    Show,
    Exit
};
extern Phase CurrentPhase;
extern int64_t SceneShowTime; // show time the last scene call saw
extern int32_t SceneSlot;     // slot whose scene ran last

// ---- start-up steps (shell/startup.cpp, shell/tables.cpp, shell/program.cpp) ----
void StartServices();
// Sound, sprites and keyboard, then the sounds held for the whole run; a
// failure shows its message and ends the program with status 1.
void OpenDisplay(bool fullScreen, int windowScale = 0);
// Full screen (or windowScale 1..4: the viewer's window instead), else the fallback window.
void FillAngleTables();
// SineTable and CosineTable.
void BuildSceneData();
// Sprites, fonts, heart frames, timeline, tables, scene set-up steps.

int QuillmoorMain(const ViewerOptions& options = {});
// The whole program; returns only through EndProgram (shell/ending.h). Of
// the options, the window scale and --stats count (the capture passes none).

void RunShowFrame();
// One pass of the main loop: poll, scene, time advance, keys, present.
