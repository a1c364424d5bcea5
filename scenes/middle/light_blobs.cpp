// The round light spot that the blob and fire scenes stamp into the Canvas,
// and the starting places of the twenty magenta blobs.
#include <cmath>

#include "scenes/middle/middle.h"
#include "scenes/scenes.h"
#include "shell/show.h"

Color LightTable[4096]; // 64 x 64 greys, row * 64 + column; the middle is (32, 32)
Blob Blobs[BlobCount];  // positions seeded here; velocities start at rest

// Brightness falls by 8 per pixel of distance from (32, 32), so it is 0 from
// a distance of 31.875 on: a disc with a linear edge.
static void FillLightTable()
{
    for (int i = 0; i < 64; ++i) {
        for (int k = 0; k < 64; ++k) {
            float d = std::sqrt(float((k - 32) * (k - 32) + (i - 32) * (i - 32)));
            float c = 8.0f * d;
            if (c > 255.0f)
                c = 255.0f;
            int32_t g = RoundEven(255.0 - double(c));
            LightTable[i * 64 + k] = MakeColor(g, g, g);
        }
    }
}

void PrepareLightBlobs()
{
    FillLightTable();
    for (Blob& blob : Blobs) {
        blob.X = RandomInt(256);
        blob.Y = RandomInt(176);
    }
}
