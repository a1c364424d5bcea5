// The whole-degree sine and cosine tables, and the rounding helpers every
// scene uses instead of casts.
#include <cmath>

#include "shell/show.h"

float SineTable[361];
float CosineTable[361];

// The radian value is the double nearest d * pi / 180, so the zeros come out
// tiny instead (sin 180, cos 90) while the halves stay exact.
void FillAngleTables()
{
    for (int d = 0; d <= 360; d++) {
        double r = d * 0.017453292519943295;
        SineTable[d] = float(std::sin(r));
        CosineTable[d] = float(std::cos(r));
    }
}

// std::nearbyint rounds to nearest with halves to even under the default
// rounding mode, which the program never changes.
int32_t RoundEven(double v) { return int32_t(std::nearbyint(v)); }
int64_t RoundEven64(double v) { return int64_t(std::nearbyint(v)); }
