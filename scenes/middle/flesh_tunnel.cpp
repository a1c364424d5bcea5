// Not yet written: draws a black frame.
#include "shell/timeline.h"

void BuildTunnelTables() {}

void FleshTunnelScene()
{
    ClearFrame(0);
}
