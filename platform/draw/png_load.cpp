// Sprites from PNG files held in memory, through libpng's simplified API
// (no setjmp in our code). The file's alpha is dropped: transparency comes
// from the colour key alone.
#include <png.h>

#include <cstring>

#include "platform/draw/compositor.h"

SpriteHandle SpriteFromPng(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return 0;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return 0;
    // The show's largest picture is 720 x 540. A header claiming more than
    // these limits is refused before its pixels are allocated: 16 MB at most.
    constexpr png_uint_32 MaxSide = 4096, MaxPixels = 2048 * 2048;
    if (image.width > MaxSide || image.height > MaxSide || image.width * image.height > MaxPixels) {
        png_image_free(&image);
        return 0;
    }
    // 8-bit RGBA output passes 8-bit colours through unchanged (no gamma,
    // no premultiplication); palette and low bit depths are expanded.
    image.format = PNG_FORMAT_RGBA;
    SpriteHandle s = AddSprite(int(image.width), int(image.height));
    Sprite* sprite = FindSprite(s);
    if (!sprite) {
        png_image_free(&image);
        return 0;
    }
    // A negative row stride makes libpng write the bottom row first, which is
    // the sprite's own layout.
    png_int_32 stride = -png_int_32(image.width) * 4;
    if (!png_image_finish_read(&image, nullptr, sprite->Pixels.data(), stride, nullptr)) {
        png_image_free(&image);
        ReleaseSprite(s);
        return 0;
    }
    ApplyColorKey(*sprite);
    return s;
}
