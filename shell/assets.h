// The embedded files: every picture and sound, built by tools/assetgen and
// linked into the executable. Nothing is read from disk at run time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

struct EmbeddedFile
{
    const char* Name;    // catalogue file name, e.g. "LoadingPicture.png"
    const uint8_t* Data; // read-only, lives for the whole run
    size_t Size;         // bytes
};

int EmbeddedFileCount();
const EmbeddedFile& EmbeddedFileAt(int index);
const EmbeddedFile& FindEmbeddedFile(const char* name);
// An unknown name gives an entry with Data null and Size 0.

void LoadSprites();
void ReleaseAllSprites();
void DeriveSpriteData(SpriteHandle noiseTexture, SpriteHandle fleshTexture);
// shell/derived.cpp: the pixel tables, bats, raster bars and blood cells.
void ReleaseDerivedSprites();
// Frees the raster bars and blood cells DeriveSpriteData made.
SpriteHandle NewRasterBar(Color c);
// shell/derived.cpp: a 1 x 20 column, black at row 0, rising to c at row 10
// and fading to black again; stretched across the frame it is a raster bar.
