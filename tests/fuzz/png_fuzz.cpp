// Fuzz target: SpriteFromPng. An accepted sprite must have the size its IHDR
// states, within the limits, with alpha derived from the black key alone;
// released, nothing stays held.
#include <cstring>

#include "platform/screen.h"
#include "tests/fuzz/fuzz_oracle.h"

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Every pixel's alpha is 0 exactly where its colour is black.
bool AlphaFollowsTheKey(SpriteHandle s, int w, int h)
{
    if (!BeginDraw(SpriteTarget(s)))
        return false;
    const uint8_t* p = PixelBuffer();
    bool good = true;
    for (size_t i = 0; i < size_t(w) * size_t(h) && good; i++, p += 4)
        good = p[3] == ((p[0] | p[1] | p[2]) ? 255 : 0);
    EndDraw();
    return good;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size); // exactly size bytes, so an over-read shows
    SpriteHandle s = SpriteFromPng(bytes.data(), bytes.size());
    if (s == 0) {
        Require(SpritesHeld() == 0, "a refused picture holds nothing");
        return 0;
    }
    Require(size >= 24 && std::memcmp(&bytes[12], "IHDR", 4) == 0, "an accepted picture has an IHDR");
    uint32_t w = Be32(&bytes[16]), h = Be32(&bytes[20]);
    Require(w <= 4096 && h <= 4096 && uint64_t(w) * h <= 2048 * 2048, "an accepted picture is within the limits");
    Require(GetSpritePixelWidth(s) == int(w) && GetSpritePixelHeight(s) == int(h), "the header's size");
    Require(AlphaFollowsTheKey(s, int(w), int(h)), "alpha follows the black key");
    ReleaseSprite(s);
    Require(SpritesHeld() == 0, "release leaves nothing held");
    return 0;
}
