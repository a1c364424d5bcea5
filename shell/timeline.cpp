// The running order of the show, and the white flash that separates most of
// its effects.
#include "shell/timeline.h"

SceneFn SceneTable[SlotCount];
int64_t SwitchTimes[SlotCount];

struct Slot
{
    SceneFn Scene;
    int64_t Until; // show time in ms after which the slot is left
    const char* Name;
};

// One row per slot, in order; each slot starts where the previous one ends.
static const Slot RunningOrder[] = {
    { LoadingJitterScene, 9300, "LoadingJitterScene" },     // 0
    { WhiteFlashScene, 9400, "WhiteFlashScene" },           // 1
    { BlackPauseScene, 10600, "BlackPauseScene" },          // 2
    { StaticNoiseScene, 23700, "StaticNoiseScene" },        // 3
    { WhiteFlashScene, 23800, "WhiteFlashScene" },          // 4
    { LogoFlyInScene, 27600, "LogoFlyInScene" },            // 5
    { WhiteFlashScene, 27700, "WhiteFlashScene" },          // 6
    { StarScrollerScene, 53900, "StarScrollerScene" },      // 7
    { WhiteFlashScene, 53950, "WhiteFlashScene" },          // 8: only 50 ms
    { WhiteFadeScene, 54500, "WhiteFadeScene" },            // 9
    { TerrainFlightScene, 67400, "TerrainFlightScene" },    // 10
    { FleshTunnelScene, 80600, "FleshTunnelScene" },        // 11
    { MagentaBlobScene, 97500, "MagentaBlobScene" },        // 12
    { WhiteFlashScene, 97600, "WhiteFlashScene" },          // 13
    { FireStageScene, 127300, "FireStageScene" },           // 14
    { GreetingsScene, 163300, "GreetingsScene" },           // 15
    { WhiteFlashScene, 163400, "WhiteFlashScene" },         // 16
    { HeartWallpaperScene, 183000, "HeartWallpaperScene" }, // 17
    { WhiteFlashScene, 183100, "WhiteFlashScene" },         // 18
    { CreditsScene, 189600, "CreditsScene" },               // 19
    { SlowFadeScene, 196000, "SlowFadeScene" },             // 20
    { SwitchOffScene, 196500, "SwitchOffScene" },           // 21
    { BloodyHandScene, 204000, "BloodyHandScene" },         // 22
};
static_assert(sizeof RunningOrder / sizeof RunningOrder[0] == SlotCount);

void FillSceneTable()
{
    for (int k = 0; k < SlotCount; k++)
        SceneTable[k] = RunningOrder[k].Scene;
}

void FillSwitchTimes()
{
    for (int k = 0; k < SlotCount; k++)
        SwitchTimes[k] = RunningOrder[k].Until;
}

const char* SceneName(int slot) { return slot >= 0 && slot < SlotCount ? RunningOrder[slot].Name : ""; }

// Leaves the Canvas white: the fades that follow some flashes start from it.
void WhiteFlashScene()
{
    if (BeginDraw(SpriteTarget(Canvas))) {
        FillRect(0, 0, 320, 240, MakeColor(255, 255, 255));
        EndDraw();
    }
    BlitOpaque(Canvas, 0, 0);
}
