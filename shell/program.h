// The sequencer: start-up order, intro phases, the frame loop and the exit.
#pragma once
#include <cstdint>

extern bool ShowRunning;       // the main loop runs while true
extern int32_t CurrentSlot;    // slot whose scene runs this frame, 0..22
extern int32_t SwitchIndex;    // SwitchTimes entry the show time is compared with, at most 22
extern int64_t FrameTime;      // Millis() right after the frame's scene returned
extern int64_t SkipRemainder;  // time left in the slot a Space skip leaves

// Where the program is, for the capture tool's frame log.
enum class Phase { StartUp, Disk, Loading, Show, Exit };
extern Phase CurrentPhase;
extern int64_t SceneShowTime; // show time the last scene call saw
extern int32_t SceneSlot;     // slot whose scene ran last

// Start-up steps (shell/startup.cpp, shell/tables.cpp, shell/program.cpp).
void StartServices();
void OpenDisplay(bool fullScreen);
void FillAngleTables();
void BuildSceneData(); // sprites, fonts, heart frames, timeline, tables, scene set-up steps

int QuillmoorMain(); // the whole program; returns only through EndProgram
[[noreturn]] void EndProgram(int status);
// Shuts sound, screen, sprites and keyboard down, then ends the process.
// Status 0 for a normal end or Escape, 1 after a start-up failure.

// One pass of the main loop: poll, scene, time advance, keys, present.
void RunShowFrame();
