// Placeholder render3d: replaced by the real art.
#include "tools/assetgen/pictures/pictures.h"

Image MakeBloodCellsPicture()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame0()
{
    Image im = MakeImage(56, 52, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame1()
{
    Image im = MakeImage(36, 48, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame2()
{
    Image im = MakeImage(35, 73, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame3()
{
    Image im = MakeImage(57, 47, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame4()
{
    Image im = MakeImage(53, 25, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame5()
{
    Image im = MakeImage(63, 51, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodCellFrame6()
{
    Image im = MakeImage(43, 47, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}
