// The running order: 23 slots, each a scene procedure and the show time at
// which it is left; and every scene procedure and start-up step it calls.
#pragma once
#include <cstdint>

#include "shell/show.h"

constexpr int SlotCount = 23;
extern SceneFn SceneTable[SlotCount];
extern int64_t SwitchTimes[SlotCount];
void FillSceneTable();
void FillSwitchTimes();
const char* SceneName(int slot); // for logs and stats

// ---- opening (scenes/opening/) ------------------------------------------------
void BuildFontGlyphs();
void LoadingJitterScene();
void BlackPauseScene();
void StaticNoiseScene();
void LogoFlyInScene();
void BuildStarField();
void StarScrollerScene();

// ---- middle (scenes/middle/) --------------------------------------------------
void PrepareLightBlobs();
void WhiteFadeScene();
void TerrainFlightScene();
void BuildTunnelTables();
void FleshTunnelScene();
void MagentaBlobScene();

// ---- closing (scenes/closing/) ------------------------------------------------
void FireStageScene();
void GreetingsScene();
void CutHeartFrames();
void HeartWallpaperScene();
void CreditsScene();
void SlowFadeScene();
void SwitchOffScene();
void BloodyHandScene();

// ---- shell intros (shell/intro.cpp) ---------------------------------------------
void DiskIntro();
void DrawLoadingFrame(SoundHandle sound);
