// Small raster tools shared by the hand-made pictures: palette-letter sprites,
// ordered dithering, hashed value noise and colour arithmetic.
#pragma once
#include <cstdint>

#include "tools/assetgen/assetgen.h"

struct Rgb
{
    float R = 0, G = 0, B = 0; // 0..255, may stray outside before clamping
};

// One letter of a hand-drawn sprite and the colour it stands for.
struct PaletteLetter
{
    char Letter;
    uint8_t R, G, B;
};

// Paints rows of palette letters into im with their top-left at (x0, y0),
// each letter a block of cell x cell pixels. '.' (or any letter missing from
// the palette) leaves the picture as it is. Rows must all be `cols` long.
void PaintLetters(Image& im, int x0, int y0, int cell, const char* const* rows, int rowCount,
    const PaletteLetter* palette, int paletteCount);

// The 8 x 8 Bayer threshold at (x, y), in (0, 1): the classic ordered-dither
// matrix, so neighbouring levels interleave as a fine, regular cross-hatch.
float BayerThreshold(int x, int y);

// Stores c at (x, y), every channel quantised to `levels` evenly spaced steps
// over 0..255, the Bayer threshold of the pixel choosing between the two nearest.
void PutDithered(Image& im, int x, int y, Rgb c, int levels);

// Integer hash of a lattice point and a seed, in [0, 1).
float HashUnit(int x, int y, uint32_t seed);

// Smooth value noise in [0, 1); the lattice wraps every `period` cells
// (period <= 0: no wrap), so noise built on it can tile.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);

// Sum of `octaves` value-noise layers, each twice as fine and half as strong, in [0, 1).
float FractalNoise(float x, float y, uint32_t seed, int octaves, int period = 0);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float SmoothStep(float a, float b, float v)
{
    float t = Clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline Rgb Mix(Rgb a, Rgb b, float t)
{
    return { a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t };
}
inline Rgb Scale(Rgb a, float k) { return { a.R * k, a.G * k, a.B * k }; }
inline Rgb Add(Rgb a, Rgb b) { return { a.R + b.R, a.G + b.G, a.B + b.B }; }

// Colour along a ramp of `count` stops spread evenly over t = 0..1.
Rgb RampColor(const Rgb* stops, int count, float t);

// Writes c at (x, y), rounded and clamped, opaque.
void PutRgb(Image& im, int x, int y, Rgb c);

// Paints every black pixel that touches a non-black one (4-neighbours) with
// the given colour: a one-pixel dark rim that stays opaque over any backdrop.
void OutlineSprite(Image& im, uint8_t r, uint8_t g, uint8_t b);
