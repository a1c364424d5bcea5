// Not yet written: draws a black frame.
#include "shell/timeline.h"

void PrepareLightBlobs() {}

Color LightTable[4096];
