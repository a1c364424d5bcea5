// The program's end: every service stopped in order, then the process.
#include "shell/ending.h"

#include <cstdio>

#include "platform/process.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/playback_stats.h"

static bool PrintStats = false; // --stats was asked for

void PrintStatsAtEnd(bool print) { PrintStats = print; }

void EndProgram(int status)
{
    StopAudio();
    CloseScreen();
    StopSprites();
    StopKeyboard();
    if (PrintStats) {
        DisplayFacts facts = CurrentDisplayFacts();
        PrintPlaybackStats(stdout, facts.Renderer, facts.RefreshHz, facts.FramePeriodMs);
    }
    ExitProcess(status);
}

void EndIfQuitRequested()
{
    if (QuitRequested())
        EndProgram(0);
}
