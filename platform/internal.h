// Between the platform's own files; the show never includes this.
#pragma once
#include <cstdint>

constexpr int FrameW = 640;
constexpr int FrameH = 480;

// The frame the show draws into: FrameW x FrameH words, bottom row first,
// red in the lowest byte (the layout of a Color). Owned by the compositor.
uint32_t* FrameWords();

// Mixes `frames` stereo frames into out; the audio thread's entry (mixer.cpp).
void MixAudio(int16_t* out, int frames);
