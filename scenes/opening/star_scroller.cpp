// Not yet written: draws a black frame.
#include "shell/timeline.h"

void BuildStarField() {}

void StarScrollerScene()
{
    ClearFrame(0);
}
