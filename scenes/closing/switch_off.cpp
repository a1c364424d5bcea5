// Not yet written: draws a black frame.
#include "shell/timeline.h"

void SwitchOffScene()
{
    ClearFrame(0);
}

void BloodyHandScene()
{
    ClearFrame(0);
}
