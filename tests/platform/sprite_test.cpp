// The sprite table and PNG loading: handles that never alias, sizes of null
// handles, the three PNG kinds the catalogue uses, alpha replaced by the key.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "tests/platform/frame_util.h"
#include "tests/platform/png_util.h"

namespace {

// ---- handles -------------------------------------------------------------

TEST(SpriteTable, NewSpriteIsBlackTransparentAndSizedInPixels)
{
    SpriteHandle s = NewSprite(7, 5);
    ASSERT_NE(s, 0);
    EXPECT_EQ(GetSpriteWidth(s), 7);
    EXPECT_EQ(GetSpriteHeight(s), 5);
    EXPECT_EQ(GetSpritePixelWidth(s), 7);
    EXPECT_EQ(GetSpritePixelHeight(s), 5);
    // An untouched pixel is 0, the value the blended blit skips, so the grey set next must survive
    // under the sprite.
    EXPECT_EQ(SpritePixel(s, 3, 3), 0u);
    ClearFrame(0x808080);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(3, 3), 0x808080u);
    EXPECT_EQ(NewSprite(0, 5), 0);
    EXPECT_EQ(NewSprite(5, -1), 0);
    // A product of 2^40 pixels wraps to 0 in 32 bits, so the size limit has to hold without
    // relying on a 32-bit product.
    EXPECT_EQ(NewSprite(1 << 20, 1 << 20), 0);
}

TEST(SpriteTable, NullAndStaleHandlesDoNothingAndReadZero)
{
    SpriteHandle gone = NewSprite(4, 4);
    ReleaseSprite(gone);
    // Null, released, negative and made-up handles take the same path. The setters run first, so a
    // size read afterwards would betray any state they had stored.
    for (SpriteHandle s : { SpriteHandle(0), gone, SpriteHandle(-7), SpriteHandle(99999) }) {
        SetSpriteScale(s, 10, 10);
        SetSpriteAngle(s, 45, 0);
        SetSpriteColorKey(s, 0xffffff);
        // For the released sprite this is a second release, which must be as harmless as releasing
        // the null handle.
        ReleaseSprite(s);
        EXPECT_EQ(GetSpriteWidth(s), 0);
        EXPECT_EQ(GetSpriteHeight(s), 0);
        EXPECT_EQ(GetSpritePixelWidth(s), 0);
        EXPECT_EQ(GetSpritePixelHeight(s), 0);
        EXPECT_EQ(SpriteTarget(s), 0);
    }
}

TEST(SpriteTable, ReleasedHandlesAreNeverHandedOutAgain)
{
    std::vector<SpriteHandle> seen;
    for (int round = 0; round < 50; round++) {
        SpriteHandle a = NewSprite(2, 2), b = NewSprite(3, 3);
        for (SpriteHandle old : seen) {
            ASSERT_NE(a, old);
            ASSERT_NE(b, old);
        }
        seen.push_back(a);
        seen.push_back(b);
        // Both sprites go back each round, so later rounds can reuse their slots while seen still
        // remembers the old handles; the last round compares against 98 of them.
        ReleaseSprite(a);
        ReleaseSprite(b);
    }
    // A stale handle does not reach the sprite now living in its slot.
    SpriteHandle old = NewSprite(2, 2);
    ReleaseSprite(old);
    SpriteHandle now = NewSprite(6, 6);
    SetSpriteScale(old, 100, 100);
    EXPECT_EQ(GetSpriteWidth(now), 6);
    EXPECT_EQ(GetSpriteWidth(old), 0);
}

TEST(SpriteTable, ScaleAndAngleAreKeptPerSprite)
{
    SpriteHandle s = NewSprite(10, 20);
    // The scale is a target size in pixels, not a factor. A negative size is kept as given, and
    // the pixel size stays 10 by 20.
    SetSpriteScale(s, 30, -40);
    EXPECT_EQ(GetSpriteWidth(s), 30);
    EXPECT_EQ(GetSpriteHeight(s), -40);
    EXPECT_EQ(GetSpritePixelWidth(s), 10);
    // Unlike -40 above, -1 is not stored: it brings back the sprite's own width, 10, while the
    // height takes 15.
    SetSpriteScale(s, -1, 15);
    EXPECT_EQ(GetSpriteWidth(s), 10);
    EXPECT_EQ(GetSpriteHeight(s), 15);
}

TEST(SpriteTable, StopSpritesReleasesEverySprite)
{
    SpriteHandle a = NewSprite(2, 2), b = NewSprite(2, 2);
    StopSprites();
    EXPECT_EQ(GetSpriteWidth(a), 0);
    EXPECT_EQ(GetSpriteWidth(b), 0);
    EXPECT_TRUE(StartSprites());
    // Handles from before the stop stay dead after a restart, so numbering must not begin again
    // with values already given out.
    SpriteHandle c = NewSprite(2, 2);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST(Frame, ClearFrameFillsEveryPixel)
{
    ClearFrame(MakeColor(9, 8, 7));
    EXPECT_EQ(FrameAt(0, 0), MakeColor(9, 8, 7));
    // At 640 by 480 this is the last pixel of the last row.
    EXPECT_EQ(FrameAt(639, 479), MakeColor(9, 8, 7));
    EXPECT_EQ(FrameWidth(), 640);
    EXPECT_EQ(FrameHeight(), 480);
}

// ---- PNG -----------------------------------------------------------------

int PngBitDepth(const std::vector<uint8_t>& png) { return png[24]; }
// The header fields sit at fixed offsets: 8 signature bytes, 4 of length, 4 of chunk type, 4 of
// width and 4 of height put the bit depth at 24 and the colour type at 25. The caller must pass at
// least 26 bytes.
int PngColourType(const std::vector<uint8_t>& png) { return png[25]; }

TEST(SpriteFromPng, RgbKeepsColoursAndBlackIsTransparent)
{
    // Row by row, three pixels each: black lands at (1, 0) and the nearly black 0, 0, 1 at (1, 1).
    const uint8_t rgb[] = { 255, 0, 0, 0, 0, 0, 1, 2, 3, 10, 20, 30, 0, 0, 1, 200, 100, 50 };
    std::vector<uint8_t> png = EncodePng(3, 2, PNG_FORMAT_RGB, rgb);
    ASSERT_EQ(PngColourType(png), 2);
    SpriteHandle s = SpriteFromPng(png.data(), png.size());
    ASSERT_NE(s, 0);
    EXPECT_EQ(GetSpriteWidth(s), 3);
    EXPECT_EQ(GetSpriteHeight(s), 2);
    EXPECT_EQ(SpritePixel(s, 0, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(SpritePixel(s, 2, 0), MakeColor(1, 2, 3));
    EXPECT_EQ(SpritePixel(s, 0, 1), MakeColor(10, 20, 30));
    EXPECT_EQ(SpritePixel(s, 2, 1), MakeColor(200, 100, 50));
    ClearFrame(0x808080);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(1, 0), 0x808080u);          // black: transparent
    EXPECT_EQ(FrameAt(1, 1), MakeColor(0, 0, 1)); // nearly black: opaque
}

TEST(SpriteFromPng, RgbaAlphaIsReplacedByTheKey)
{
    // An invisible red pixel becomes opaque red; an opaque black one transparent.
    const uint8_t rgba[] = { 255, 0, 0, 0, 0, 0, 0, 255, 7, 8, 9, 128 };
    std::vector<uint8_t> png = EncodePng(3, 1, PNG_FORMAT_RGBA, rgba);
    ASSERT_EQ(PngColourType(png), 6);
    SpriteHandle s = SpriteFromPng(png.data(), png.size());
    ASSERT_NE(s, 0);
    ClearFrame(0x808080);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(FrameAt(1, 0), 0x808080u);
    // Blending at alpha 128 over the grey would give about 68 per channel; the unmixed colour
    // shows that alpha is dropped.
    EXPECT_EQ(FrameAt(2, 0), MakeColor(7, 8, 9));
}

TEST(SpriteFromPng, FourBitPaletteExpands)
{
    uint8_t palette[16 * 3] = {};
    for (int i = 0; i < 16; i++) {
        palette[3 * i] = uint8_t(i * 16);
        palette[3 * i + 1] = uint8_t(255 - i);
        palette[3 * i + 2] = uint8_t(i);
    }
    // The loop left entry 0 as 0, 255, 0, which would be drawn; black makes index 0 transparent at
    // (0, 0) and (3, 1).
    palette[0] = palette[1] = palette[2] = 0; // entry 0 black
    const uint8_t indices[] = { 0, 1, 2, 3, 15, 14, 13, 0 };
    // Sixteen entries fit in 4-bit indices, the depth asserted below.
    std::vector<uint8_t> png = EncodePng(4, 2, PNG_FORMAT_RGB | PNG_FORMAT_FLAG_COLORMAP, indices, palette, 16);
    ASSERT_EQ(PngColourType(png), 3);
    ASSERT_EQ(PngBitDepth(png), 4);
    SpriteHandle s = SpriteFromPng(png.data(), png.size());
    ASSERT_NE(s, 0);
    EXPECT_EQ(SpritePixel(s, 1, 0), MakeColor(16, 254, 1));
    EXPECT_EQ(SpritePixel(s, 0, 1), MakeColor(240, 240, 15));
    ClearFrame(0x808080);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), 0x808080u);
    EXPECT_EQ(FrameAt(3, 1), 0x808080u);
}

TEST(SpriteFromPng, DamagedBytesGiveTheNullHandle)
{
    const uint8_t rgb[] = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9 };
    std::vector<uint8_t> png = EncodePng(2, 2, PNG_FORMAT_RGB, rgb);
    EXPECT_EQ(SpriteFromPng(nullptr, 100), 0);
    EXPECT_EQ(SpriteFromPng(png.data(), 0), 0);
    // IEND is 12 bytes long, so even the longest cut, size - 13, loses a byte of the chunk before
    // it.
    for (size_t cut = 1; cut < png.size() - 12; cut++) // keep the IEND chunk out of reach
        EXPECT_EQ(SpriteFromPng(png.data(), cut), 0) << "cut at " << cut;
    std::vector<uint8_t> garbage(500);
    uint32_t state = 12345;
    for (uint8_t& b : garbage) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the lowest byte of such a generator repeats within 256
        // steps, fewer than the 500 needed.
        b = uint8_t(state >> 24);
    }
    EXPECT_EQ(SpriteFromPng(garbage.data(), garbage.size()), 0);
    std::vector<uint8_t> flipped = png;
    flipped[flipped.size() / 2] ^= 0x55; // CRC no longer matches
    EXPECT_EQ(SpriteFromPng(flipped.data(), flipped.size()), 0);
}

} // namespace
