// Not yet written: draws a black frame.
#include "shell/timeline.h"

void BlackPauseScene()
{
    ClearFrame(0);
}

void StaticNoiseScene()
{
    ClearFrame(0);
}
