// Not yet written: draws a black frame.
#include "shell/timeline.h"

void CutHeartFrames() {}

void HeartWallpaperScene()
{
    ClearFrame(0);
}
SpriteHandle HeartFrameSprite(int) { return 0; }
