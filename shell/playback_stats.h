// Playback figures of the desktop program (--stats): how evenly frames
// reached the screen in each slot, how long start-up took and how much CPU
// the show used. Fed by the desktop device; nothing here is measured unless
// the viewer asked for it.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound.h"

// A frame reached the screen at atMs (program time, fractional ms); sleptMs
// is what the program had slept by then (the settle after the display opened).
void NotePresent(double atMs, double sleptMs);

// Nearest rank of the sorted values, p in 0..1; v must not be empty. The
// capture tool's timings use it too.
double Percentile(std::vector<double> v, double p);

// One line for a slot: frames, mean and 99th percentile of the intervals
// between presents, and how many were late (longer than 1.5 periods).
std::string SlotStatsLine(int slot, const std::vector<double>& intervalsMs, double periodMs);

// How the picture clock kept to the sound clock: the largest gap seen
// between them, how often the picture was set to the sound, and how often
// the sound stood still while the picture ran on (underruns and stops).
std::string SoundClockLine(const SoundClockFigures& figures);

// Every slot that ran, then the sound clock's line, then startup_ms, cpu_percent, renderer and refresh_hz.
void PrintPlaybackStats(FILE* out, const char* renderer, int refreshHz, double periodMs);
