// What the scenes use instead of raw pictures: bar sprites made from nothing,
// the blood cell records, the two textures as pixel tables, the bat table.
#include "shell/assets.h"
#include "shell/show.h"

Color NoisePixels[90000];
Color FleshPixels[65536];
SpriteHandle BatFrames[5];
MovingSprite RasterBars[5];
MovingSprite BloodCellFrames[8];

static void PrepareBloodCells()
{
    for (MovingSprite& cell : BloodCellFrames) {
        SetSpriteScale(cell.Sprite, GetSpritePixelWidth(cell.Sprite) * 2, GetSpritePixelHeight(cell.Sprite) * 2);
        cell.DisplayWidth = GetSpriteWidth(cell.Sprite);
        cell.DisplayHeight = GetSpriteHeight(cell.Sprite);
        cell.Zoom = 30.0f;
    }
}

SpriteHandle NewRasterBar(Color c)
{
    SpriteHandle bar = NewSprite(1, 20);
    if (BeginDraw(SpriteTarget(bar))) {
        SetDrawMode(64);
        SetPenColor(c);
        SetBackColor(0);
        SetLinearGradient(0, 0, 0, 10);
        DrawSegment(0, 0, 1, 10);
        SetBackColor(c);
        SetPenColor(0);
        SetLinearGradient(0, 10, 0, 20);
        DrawSegment(0, 10, 1, 20);
        EndDraw();
    }
    return bar;
}

static void MakeRasterBars()
{
    float top = 0.0f, speed = 3.0f;
    for (MovingSprite& bar : RasterBars) {
        bar.Speed = speed;
        speed += 3.0f;
        int32_t r = RandomBetween(255, RandomBetween(120, 40));
        int32_t g = RandomBetween(255, RandomBetween(120, 40));
        int32_t b = RandomBetween(255, RandomBetween(120, 40));
        bar.Sprite = NewRasterBar(MakeColor(r, g, b));
        bar.Y = top;
        top += 20.0f; // the bar's height before scaling
        SetSpriteScale(bar.Sprite, FrameWidth(), 20);
    }
}

// Copies a texture's pixels into its table (zeros stay if it can't be read),
// then frees the texture: only the table is used from now on.
static void TakePixels(SpriteHandle texture, Color* table, int width, int count)
{
    if (BeginDraw(SpriteTarget(texture))) {
        for (int i = 0; i < count; i++)
            table[i] = GetPixel(i % width, i / width);
        EndDraw();
    }
    ReleaseSprite(texture);
}

void DeriveSpriteData(SpriteHandle noiseTexture, SpriteHandle fleshTexture)
{
    PrepareBloodCells();
    MakeRasterBars();
    TakePixels(noiseTexture, NoisePixels, 300, 90000);
    TakePixels(fleshTexture, FleshPixels, 256, 65536);
    const SpriteHandle bats[5] = { BatSprite1, BatSprite2, BatSprite3, BatSprite4, BatSprite5 };
    for (int i = 0; i < 5; i++)
        BatFrames[i] = bats[i];
}

void ReleaseDerivedSprites()
{
    for (const MovingSprite& bar : RasterBars)
        ReleaseSprite(bar.Sprite);
    for (const MovingSprite& cell : BloodCellFrames)
        ReleaseSprite(cell.Sprite);
}
