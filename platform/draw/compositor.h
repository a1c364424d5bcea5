// Between the compositor's own files (sprite table, blits, drawing, PNG
// loading) and the platform above them; the show never includes this.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/screen.h"

constexpr int FrameW = 640;
constexpr int FrameH = 480;

uint32_t* FrameWords();
// The frame the show draws into: FrameW x FrameH words, bottom row first,
// red in the lowest byte (the layout of a Color). Owned by the compositor.

// A sprite owns its pixels. Pixels holds Width x Height words, bottom row
// first, each red | green << 8 | blue << 16 | alpha << 24 (on this
// little-endian target the bytes R, G, B, A that PixelBuffer shows). Alpha is
// 0 where the colour equals Key and 255 elsewhere, re-derived at the moments
// the key is applied; the blits read only alpha.
struct Sprite
{
    std::vector<uint32_t> Pixels;
    int32_t Width = 0, Height = 0;               // pixel size
    int32_t DisplayWidth = 0, DisplayHeight = 0; // display size; negative mirrors that axis
    double Angle = 0.0;                          // degrees clockwise, kept in [0, 360)
    Color Key = 0;                               // transparent colour (red, green, blue)
    uint32_t Generation = 0;                     // bumped at release so old handles stop matching
    bool Live = false;
};

Sprite* FindSprite(SpriteHandle s);
// The live sprite behind a handle, or nullptr for 0, released or unknown
// handles. The pointer is good until the next NewSprite/SpriteFromPng.

SpriteHandle AddSprite(int w, int h);
// Hands out a handle for a sprite of w x h black (transparent) pixels; 0 when
// the size is not positive or too large to hold.

void ApplyColorKey(Sprite& sprite);
// alpha = 0 where red, green and blue equal the key, else 255.

bool SmoothingRequested();
// SetSpriteSmoothing's setting, for every blit: true samples bilinearly.

void DrawTargetReleased(SpriteHandle s);
// draw.cpp: a released sprite ends the drawing pass that is open on it.
