// Placeholder fonts: replaced by the real art.
#include "tools/assetgen/pictures/pictures.h"

Image MakeChromeFontSheet()
{
    Image im = MakeImage(320, 200, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeNeonFontSheet()
{
    Image im = MakeImage(320, 310, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCreditCodeLabel()
{
    Image im = MakeImage(76, 38, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCreditCodeName()
{
    Image im = MakeImage(75, 39, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCreditGraphicsLabel()
{
    Image im = MakeImage(122, 39, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCreditGraphicsName()
{
    Image im = MakeImage(234, 40, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCreditMusicLabel()
{
    Image im = MakeImage(80, 37, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeCreditMusicName()
{
    Image im = MakeImage(174, 36, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}
