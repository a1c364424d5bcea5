// Placeholder shapes: replaced by the real art.
#include "tools/assetgen/pictures/pictures.h"

Image MakeSlabsPicture()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeLogoWordA()
{
    Image im = MakeImage(187, 49, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeLogoWordB()
{
    Image im = MakeImage(128, 53, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeFloppyPicture()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodyHand()
{
    Image im = MakeImage(137, 192, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBiohazardPicture()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}
