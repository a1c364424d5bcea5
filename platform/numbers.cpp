// The show's random stream and its angle helpers.
#include <cmath>

#include "platform/screen.h"

// xoshiro256**, seeded through splitmix64.
static uint64_t RandomState[4] = { 1, 2, 3, 4 }; // the show's one stream

// Advances x in place, so repeated calls on one variable yield successive words.
static uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The four words come from four different SplitMix states, so they cannot all be zero, a state
// NextRandom would never leave.
void SeedRandom(uint64_t seed)
{
    for (uint64_t& s : RandomState)
        s = SplitMix(seed);
}

static uint64_t NextRandom()
{
    uint64_t* s = RandomState;
    // The shift pair rotates left by 7.
    uint64_t r = ((s[1] * 5) << 7 | (s[1] * 5) >> 57) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = s[3] << 45 | s[3] >> 19;
    return r;
}

// Uniform in 0..span-1 without modulo bias (Lemire's multiply-and-reject).
static uint64_t RandomBelow(uint64_t span)
{
    unsigned __int128 m = (unsigned __int128)NextRandom() * span;
    uint64_t low = uint64_t(m);
    if (low < span) {
        // This is 2^64 mod span, and redrawing lows beneath it evens the odds: for span 10 it is
        // 6, so lows 0 to 5 are redrawn.
        uint64_t floor = (0 - span) % span;
        while (low < floor) {
            m = (unsigned __int128)NextRandom() * span;
            low = uint64_t(m);
        }
    }
    return uint64_t(m >> 64);
}

// Both ends are included: 3 gives 0 to 3. A max of zero or less draws nothing from the stream.
int32_t RandomInt(int32_t max)
{
    if (max <= 0)
        return 0;
    return int32_t(RandomBelow(uint64_t(max) + 1));
}

int32_t RandomBetween(int32_t max, int32_t min)
{
    if (max <= min)
        return min;
    return min + int32_t(RandomBelow(uint64_t(int64_t(max) - min) + 1));
}

// Takes x first, unlike std::atan2: ATan2(0, 1) is pi/2.
double ATan2(double x, double y) { return std::atan2(y, x); }
double DegToRad(double d) { return d * 3.14159265358979323846 / 180.0; }
