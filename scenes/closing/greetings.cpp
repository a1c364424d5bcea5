// Not yet written: draws a black frame.
#include "shell/timeline.h"

void GreetingsScene()
{
    ClearFrame(0);
}
