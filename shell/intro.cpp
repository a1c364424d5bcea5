// Not yet written: draws a black frame.
#include "shell/timeline.h"

void DiskIntro() {}

void DrawLoadingFrame(SoundHandle)
{
    ClearFrame(0);
}
