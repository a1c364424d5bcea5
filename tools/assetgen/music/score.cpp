// Placeholder score: replaced by the real soundtrack.
#include "tools/assetgen/assetgen.h"

#include <cmath>

Pcm RenderMusic()
{
    Pcm p;
    p.Rate = 22050;
    size_t n = size_t(199.5 * p.Rate);
    p.Samples.resize(n * 2);
    for (size_t i = 0; i < n; i++) {
        int16_t s = int16_t(3000 * std::sin(2 * M_PI * 110.0 * double(i) / p.Rate));
        p.Samples[i * 2] = p.Samples[i * 2 + 1] = s;
    }
    return p;
}
