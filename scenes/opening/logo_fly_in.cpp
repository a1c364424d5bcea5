// Not yet written: draws a black frame.
#include "shell/timeline.h"

void LogoFlyInScene()
{
    ClearFrame(0);
}
