// Placeholder textures: replaced by the real art.
#include "tools/assetgen/pictures/pictures.h"

Image MakeLoadingPicture()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeFleshTexture()
{
    Image im = MakeImage(256, 256, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeNoiseTexture()
{
    Image im = MakeImage(300, 300, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCloudsPicture()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}
