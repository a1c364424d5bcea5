// What the middle scenes share among their own files: the tunnel tables, the
// blob records, the two steps the tunnel scene calls, and read-only views of
// scene state for the tests.
#pragma once
#include <cstdint>

#include "shell/show.h"

// ---- light spot and blobs (light_blobs.cpp) ------------------------------------
// One glowing ball of the magenta blob scene. X is the left column of its
// 64 x 64 square in the Canvas, 0..256; Y the first pixel-buffer row
// (bottom-up), 0..176. Velocities in pixels per frame.
struct Blob
{
    int64_t X = 0;
    int64_t Y = 0;
    float VX = 0.0f;
    float VY = 0.0f;
};
constexpr int BlobCount = 20;
extern Blob Blobs[BlobCount]; // seeded by PrepareLightBlobs, moved by MagentaBlobScene

// ---- flesh tunnel (flesh_tunnel.cpp) ---------------------------------------------
constexpr int TunnelPixels = 320 * 240;
extern int32_t AngleTable[TunnelPixels]; // 256ths of a turn about the Canvas centre, -128..128
extern int32_t DepthTable[TunnelPixels]; // 5000 / distance from the centre
float TunnelShiftU();                    // the running shifts, as the next row would use them
float TunnelShiftV();

// ---- blood cells (blood_cells.cpp) -------------------------------------------------
void ZoomBloodCells(int64_t t); // t: show time, ms
int32_t BloodCellAngle();       // the spin angle the next call will use

// ---- tile blackout (tile_blackout.cpp) ---------------------------------------------
void TileBlackout();
int PendingTileCount();
int BlackedTileCount();
int BlackedTileAt(int index); // square number, in the order the squares went black

// ---- magenta blobs (magenta_blobs.cpp) ---------------------------------------------
void StampBlob(int64_t x, int64_t y);
// The scene's stamp on its own pass: the light spot added at Canvas column x,
// pixel-buffer row y (bottom-up).

// ---- terrain flight (terrain_flight.cpp) -------------------------------------------
// The per-slice tables the terrain is drawn from; the same on every frame.
constexpr int TerrainSlices = 150;
int32_t TerrainSourceRow(int slice);                // noise row v before the scroll
int32_t TerrainSourceColumn(int slice, int column); // noise column u of a Canvas column
int32_t TerrainLineTop(int slice, int red);         // first Canvas row of a line for a sample's red
int32_t BatLeft();
int32_t BatTop();
int32_t BatFrameIndex();
