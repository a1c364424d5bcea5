// The running order: 23 slots, each a scene procedure and the show time at
// which it is left.
#pragma once
#include <cstdint>

#include "scenes/scenes.h"
#include "shell/show.h"

constexpr int SlotCount = 23;
extern SceneFn SceneTable[SlotCount];
// The scene each slot runs.
extern int64_t SwitchTimes[SlotCount];
// Show time at which each slot is left.
void FillSceneTable();
void FillSwitchTimes();
// Both copied from the one table of rows in shell/timeline.cpp.
const char* SceneName(int slot);
// The slot's scene procedure by name, for logs and stats.

// ---- shell intros (shell/intro.cpp) ---------------------------------------------
void DiskIntro();
// The floppy going in, before the loading phase.
void DrawLoadingFrame(SoundHandle sound);
// One frame of the loading phase, its sound playing.
