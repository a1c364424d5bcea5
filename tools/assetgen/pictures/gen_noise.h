// Building blocks of the grown pictures: seeded random streams, lattice and
// cellular noise that can repeat, 2D distance shapes, height-field lighting
// and ordered dithering. Every function is pure: same arguments, same result.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/assetgen/assetgen.h"

// In a namespace of their own: the other picture families keep helpers of the same names.
namespace grow {

// ---- random streams ------------------------------------------------------------
// One stream per picture, seeded with a constant of its own, so that changing
// one picture never moves the numbers another one draws.
struct GenRng
{
    uint64_t State; // splitmix64 state
};
GenRng MakeRng(uint64_t seed);
uint32_t RngNext(GenRng& rng);
float RngFloat(GenRng& rng);                     // [0, 1)
float RngRange(GenRng& rng, float lo, float hi); // [lo, hi)
int RngInt(GenRng& rng, int lo, int hi);         // lo..hi inclusive

// ---- lattice noise ---------------------------------------------------------------
// Coordinates are in lattice cells. A period of p cells makes the noise repeat
// every p cells along that axis (0: never), so a picture of W pixels sampled
// at x * p / W tiles seamlessly.
uint32_t HashCell(int x, int y, uint32_t seed);
float HashUnit(int x, int y, uint32_t seed);                                    // [0, 1)
float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed);    // [0, 1]
float GradientNoise(float x, float y, int periodX, int periodY, uint32_t seed); // about [-1, 1]
// Octaves of gradient noise, each twice the frequency (and period) of the last,
// amplitude times gain; normalised to about [-1, 1].
float FbmNoise(float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed);

// Cellular noise with one jittered feature point per cell.
struct WorleyResult
{
    float F1, F2;       // distance to the nearest and second nearest point, in cells
    int CellX, CellY;   // wrapped lattice cell of the nearest point (a stable id)
    float NearX, NearY; // position of the nearest point, unwrapped, in cells
};
WorleyResult WorleyNoise(float x, float y, int periodX, int periodY, float jitter, uint32_t seed);

// ---- shapes (negative inside, in pixels) ---------------------------------------------
float SdCircle(float x, float y, float r);
float SdBox(float x, float y, float halfW, float halfH);
float SdRoundBox(float x, float y, float halfW, float halfH, float radius);
float SdSegment(float px, float py, float ax, float ay, float bx, float by); // distance to the segment
float SmoothMin(float a, float b, float k);
float Clamp01(float v);
float Smoothstep(float e0, float e1, float v);
float Mix(float a, float b, float t);

// ---- height fields -------------------------------------------------------------------
struct HeightField
{
    int W = 0, H = 0;
    std::vector<float> V; // row-major, top row first
};
HeightField MakeHeightField(int w, int h);
inline float& HeightAt(HeightField& f, int x, int y) { return f.V[size_t(y) * f.W + x]; }
// Lambert term of the surface at (x, y) for a light coming from direction
// (lx, ly, lz) (screen x right, y down, z towards the viewer; normalised here).
// Slopes are central differences times `scale`; `wrap` reads across the edges
// (tiling textures), else the edge pixels are repeated.
float LightAt(const HeightField& f, int x, int y, float scale, float lx, float ly, float lz, bool wrap);

// ---- colours and dithering ---------------------------------------------------------------
struct Rgb8
{
    uint8_t R, G, B;
};
// Threshold of the 8 x 8 Bayer matrix at (x, y): (index + 0.5) / 64, in (0, 1).
float Bayer8(int x, int y);
// Picks from a ramp of n colours (dark to light) the one for t in [0, 1],
// ordered-dithered between the two neighbours so smooth shading never bands.
Rgb8 RampDither(const Rgb8* ramp, int n, float t, int x, int y);
// One channel value 0..255 quantised to `levels` steps with ordered dithering.
uint8_t DitherChannel(float v, int levels, int x, int y);
void PutRgb(Image& im, int x, int y, Rgb8 c);
// The colour (r, g, b) ordered-dithered per channel to `levels` steps.
void PutDithered(Image& im, int x, int y, float r, float g, float b, int levels);
// Replaces pure black by (5, 5, 5) so the pixel stays opaque under a black key.
void KeepOpaque(Image& im);

} // namespace grow
