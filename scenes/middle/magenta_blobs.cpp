// Not yet written: draws a black frame.
#include "shell/timeline.h"

void MagentaBlobScene()
{
    ClearFrame(0);
}
