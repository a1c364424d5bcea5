// Not yet written: draws a black frame.
#include "shell/timeline.h"

void LoadingJitterScene()
{
    ClearFrame(0);
}
