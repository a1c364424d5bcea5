// Not yet written: draws a black frame.
#include "shell/timeline.h"

void WhiteFadeScene()
{
    ClearFrame(0);
}

void TerrainFlightScene()
{
    ClearFrame(0);
}
