// PNG files written in memory by libpng's simplified API, for the picture tests.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

// pixels in the given PNG_FORMAT_*; a colour map only for the palette kinds.
inline std::vector<uint8_t> EncodePng(png_uint_32 w, png_uint_32 h, png_uint_32 format, const void* pixels,
    const void* colormap = nullptr, int colormapEntries = 0)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    image.colormap_entries = png_uint_32(colormapEntries);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
    out.resize(size);
    return out;
}
