// Controls of the headless device, for the capture tool and the tests. The
// show itself never includes this.
#pragma once
#include <cstdint>
#include <vector>

struct HeadlessKeyEvent
{
    int64_t AtMs; // program time at which the event is delivered
    int Key;      // character code
    bool Down;
};

using HeadlessFrameHook = void (*)(const uint32_t* bottomUpPixels, int width, int height);
// A frame as presented: called inside PresentFrame, before the clock moves.
using HeadlessExitHook = void (*)(int status);
// Called by ExitProcess before the process ends, with the exit status.

void HeadlessSetFps(int fps);          // virtual frames per second, default 60
void HeadlessSetClock(int64_t ms);     // Millis() reads ms from now on (tests)
void HeadlessAdvanceClock(int64_t ms); // as if ms had been slept (tests)
void HeadlessScheduleKeys(const std::vector<HeadlessKeyEvent>& events);
void HeadlessPushKey(int key, bool down); // delivered at the next poll (tests)
void HeadlessSetFrameHook(HeadlessFrameHook hook);
void HeadlessSetExitHook(HeadlessExitHook hook);
void HeadlessSetCloseHook(void (*hook)());   // called when the display is closed (tests)
void HeadlessKeepAudio(bool keep);           // keep every mixed sample (capture --audio)
const std::vector<int16_t>& HeadlessAudio(); // interleaved stereo, 44100 Hz
void HeadlessMixFrames(int frames);          // pull frames from the mixer now (tests)
void HeadlessStallAudio(bool stall);         // the sound clock stands still until released (tests)
void HeadlessDelayKeptAudio(bool delay);     // kept sound starts 1.5 frames late: the picture's switch lag
void HeadlessFailAudio(bool fail);           // the audio device refuses to open (tests)
void HeadlessFailFullScreen(bool fail);      // no full-screen (or viewer) window can be made (tests)
void HeadlessRequestQuit();                  // as if SIGTERM had arrived (tests)
int64_t HeadlessPresentCount();
void HeadlessSetSeed(uint64_t seed); // what DeviceRandomSeed returns, default 1
