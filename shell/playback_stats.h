// Playback figures: one record of how evenly frames were presented in each
// slot, how long start-up took and how much CPU the show used, with two
// outputs: the desktop program's --stats and the capture tool's --stats.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound.h"

struct PresentNote
{
    double AtMs;    // real ms since program start when the frame was presented
    double SleptMs; // real ms the program had slept by then (the settle after the display opened)
    int Slot;       // slot whose scene drew the frame; -1 outside the show
};
void NotePresent(const PresentNote& note);
// Every show frame's interval since the previous present is kept under the
// slot whose scene drew it; the first present of all times start-up.
void PresentAndNote(int slot);
// PresentFrame, and the present noted with slot (-1 outside the show).

double Percentile(std::vector<double> v, double p);
// Nearest rank of the sorted values, p in 0..1; v must not be empty.

std::string SlotStatsLine(int slot, const std::vector<double>& intervalsMs, double periodMs);
// One line for a slot: frames, mean and 99th percentile of the intervals
// between presents, and how many were late (longer than 1.5 periods).

std::string SoundClockLine(const SoundClockFigures& figures);
// How the picture clock kept to the sound clock: the largest gap seen
// between them, how often the picture was set to the sound, how often the
// sound stood still while the picture ran on (underruns, stops, a late
// report), and how often the output itself ran out of sound.

std::string OutputLine(const SoundClockFigures& figures);
// The output in use and the delay it reported (first, least, most), or that
// it reported none.

void PrintPlaybackStats(FILE* out, const char* renderer, int refreshHz, double periodMs);
// The desktop's: every slot that ran, then the sound clock's line, then
// startup_ms, cpu_percent, renderer and refresh_hz.

void PrintFrameTimes(FILE* out);
// The capture's: every slot that ran with mean, 99th percentile and largest
// time per frame, then startup_ms.
