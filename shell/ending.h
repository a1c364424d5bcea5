// The exit sequence's last step, which every part of start-up and the show
// ends through: the services shut down, the figures printed, the process
// ended.
#pragma once

void PrintStatsAtEnd(bool print);
// --stats: EndProgram prints the playback figures first.
[[noreturn]] void EndProgram(int status);
// Shuts sound, screen, sprites and keyboard down, prints the playback
// figures when they were asked for, then ends the process. Status 0 for a
// normal end or Escape, 1 after a start-up failure.
void EndIfQuitRequested();
// Start-up's steps (loads, the settle) take a while: a quit request that
// arrived during one ends the program before the next, as Escape would.
