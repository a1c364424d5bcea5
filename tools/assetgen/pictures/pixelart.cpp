// Placeholder pixelart: replaced by the real art.
#include "tools/assetgen/pictures/pictures.h"

Image MakeSkullPicture()
{
    Image im = MakeImage(136, 160, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBatSprite1()
{
    Image im = MakeImage(32, 32, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBatSprite2()
{
    Image im = MakeImage(32, 32, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBatSprite3()
{
    Image im = MakeImage(32, 32, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBatSprite4()
{
    Image im = MakeImage(32, 32, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBatSprite5()
{
    Image im = MakeImage(32, 32, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeGhoulPortrait()
{
    Image im = MakeImage(320, 240, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodDrop()
{
    Image im = MakeImage(7, 10, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeBloodPuddle()
{
    Image im = MakeImage(24, 7, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakePuddleSplash()
{
    Image im = MakeImage(24, 7, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeSplashFrame1()
{
    Image im = MakeImage(67, 17, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeSplashFrame2()
{
    Image im = MakeImage(67, 17, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeSplashFrame3()
{
    Image im = MakeImage(67, 17, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeSplashFrame4()
{
    Image im = MakeImage(67, 17, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeFacesWallpaper()
{
    Image im = MakeImage(720, 540, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}

Image MakeHeartStrip()
{
    Image im = MakeImage(303, 25, 90, 20, 30);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if ((x / 8 + y / 8) % 2)
                SetPixel(im, x, y, 160, 40, 60);
    return im;
}
