// The end of the flesh tunnel: the Canvas, cut into 8 x 6 squares of 40
// pixels, goes black one random square at a time, at most one every 50 ms.
#include <algorithm>

#include "scenes/middle/middle.h"
#include "scenes/scenes.h"
#include "shell/show.h"

constexpr int TileCount = 48; // 8 x 6 squares of 40 x 40 pixels

// Ordered lists kept as arrays with a length; removing keeps the order.
static int8_t PendingTiles[TileCount]; // squares still showing the tunnel, in list order
static int PendingLength = 0;          // entries in use of PendingTiles
static int8_t BlackedTiles[TileCount]; // squares blacked out, in the order they were chosen
static int BlackedLength = 0;          // entries in use of BlackedTiles
static int TilesReady = 0;             // 1 once PendingTiles holds 0..47
static int64_t LastTileStep = 0;       // Millis() of the last step

int PendingTileCount() { return PendingLength; }
int BlackedTileCount() { return BlackedLength; }
int BlackedTileAt(int index) { return BlackedTiles[index]; }

// Moves the square at a random position of the pending list to the end of the
// blacked list.
static void BlackOutOneTile()
{
    if (PendingLength == 0)
        return;
    int r = RandomInt(PendingLength - 1);
    BlackedTiles[BlackedLength++] = PendingTiles[r];
    std::copy(PendingTiles + r + 1, PendingTiles + PendingLength, PendingTiles + r);
    --PendingLength;
}

void TileBlackout()
{
    ClearFrame(0);
    if (TilesReady == 0) {
        for (int n = 0; n < TileCount; ++n)
            PendingTiles[PendingLength++] = int8_t(n);
        LastTileStep = Millis();
        TilesReady = 1;
    }
    if (Millis() - LastTileStep > 50) {
        BlackOutOneTile();
        LastTileStep = Millis();
    }
    if (BeginDraw(SpriteTarget(Canvas))) {
        for (int i = 0; i < BlackedLength; ++i) {
            int n = BlackedTiles[i];
            FillRect(n % 8 * 40, n / 8 * 40, 40, 40, 0);
        }
        EndDraw();
    }
    BlitOpaque(Canvas, 0, 0);
}
