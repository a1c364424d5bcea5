// Shared set-up for tests: a headless show brought up to the state a scene
// expects when its slot begins. Every test runs in a process of its own, so
// the globals start fresh.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/device/headless.h"
#include "shell/show.h"

// Runs the start-up order on the headless device up to the scene set-up
// steps (services, display, sprites, fonts, heart frames, tables, star field,
// tunnel, light blobs); of the sounds only TurnOffTV and Horror are loaded;
// no music, no intros. Seeds the random stream.
void BootForTest(uint64_t seed = 1);

// The frame as presented last, or as it stands now, top row first, one word
// per pixel red | green << 8 | blue << 16.
std::vector<uint32_t> CurrentFrame();
uint32_t FramePixel(int x, int y); // from the frame as it stands now

// Pixel (x, y) of a sprite, y from the top, as GetPixel reads it inside a
// pass; 0 when the sprite cannot be opened.
uint32_t SpritePixel(SpriteHandle s, int x, int y);

// The Canvas pixel (x, y), x 0..319, y 0..239 from the top, as red | green << 8 | blue << 16.
uint32_t CanvasPixel(int x, int y);
