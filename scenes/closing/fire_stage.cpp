// Not yet written: draws a black frame.
#include "shell/timeline.h"

void FireStageScene()
{
    ClearFrame(0);
}
