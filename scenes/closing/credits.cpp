// Not yet written: draws a black frame.
#include "shell/timeline.h"

void CreditsScene()
{
    ClearFrame(0);
}

void SlowFadeScene()
{
    ClearFrame(0);
}
