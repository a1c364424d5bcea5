// The heart frames cut at start-up, the heart's path and frame order, and
// the wallpaper whose size lives in its sprite.
#include <gtest/gtest.h>

#include "tests/closing/closing_test.h"
#include "shell/timeline.h"

// Reads the strip's pixels once and compares them with each cut sprite's own pixels, so the cut's
// place, size and colours are checked together.
TEST(HeartFrames, CutFromTheStripWithMagentaLeftTransparent)
{
    BootForTest();
    const Color magenta = MakeColor(255, 0, 255);
    const std::vector<Color> strip = ReadTarget(SpriteTarget(HeartStrip), 303, 25);
    for (int f = 0; f <= 9; ++f) {
        const HeartFrameRecord& record = HeartFrames[f];
        // The strip's 303 columns are nine frames of 30 and a last one of 33: frame 9 starts at
        // column 270 and runs to column 302.
        const int width = f < 9 ? 30 : 33;
        ASSERT_NE(record.Sprite, 0) << f;
        EXPECT_EQ(HeartFrameSprite(f), record.Sprite);
        EXPECT_EQ(GetSpritePixelWidth(record.Sprite), width);
        // The drawn size is twice the pixel size, 60 x 50 for a 30 x 25 cut, so the pixel checks
        // below use the unscaled width.
        EXPECT_EQ(GetSpriteWidth(record.Sprite), 2 * width);
        EXPECT_EQ(GetSpriteHeight(record.Sprite), 50);
        EXPECT_EQ(record.X, f < 9 ? 320.0f : 0.0f);
        EXPECT_EQ(record.Y, f < 9 ? 240.0f : 0.0f);
        const std::vector<Color> cut = ReadTarget(SpriteTarget(record.Sprite), width, 25);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < width; ++x) {
                const Color source = At(strip, 303, 30 * f + x, y);
                // Magenta must come out as 0, colour and alpha alike; other pixels are copied
                // exactly.
                ASSERT_EQ(At(cut, width, x, y), source == magenta ? 0 : source) << f << ": " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(HeartFrames[10].Sprite, 0);
    EXPECT_EQ(HeartFrameSprite(10), 0);
}

TEST(HeartWallpaper, HeartsFirstPositions)
{
    BootForTest();
    AtShowTime(163400); // one clock reading for all four frames: no frame change
    // x gains 1, 2, then 3 while y gains a steady 5, so the path advances per call even with the
    // clock still.
    const float expected[4][2] = { { 190, 215 }, { 191, 220 }, { 193, 225 }, { 196, 230 } };
    for (const auto& e : expected) {
        HeartWallpaperScene();
        EXPECT_EQ(HeartFrameNow(), 0);
        EXPECT_EQ(HeartFrames[0].X, e[0]);
        EXPECT_EQ(HeartFrames[0].Y, e[1]);
    }
}

TEST(HeartWallpaper, HeartTurnsForthAndBackThroughNineFrames)
{
    BootForTest();
    // Each end shows once per pass, 7, 8, 7 and 1, 0, 1, so a full cycle takes 16 changes.
    const int64_t expected[] = { 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2 };
    int64_t t = 163400;
    AtShowTime(t);
    HeartWallpaperScene();
    EXPECT_EQ(HeartFrameNow(), 0);
    AtShowTime(t + 90); // exactly 90 ms: no change yet
    HeartWallpaperScene();
    EXPECT_EQ(HeartFrameNow(), 0);
    for (int64_t frame : expected) {
        // Counted from the last change: the first step comes only 1 ms after the call at 90 ms, so
        // that call must not have restarted the wait.
        t += 91;
        AtShowTime(t);
        HeartWallpaperScene();
        EXPECT_EQ(HeartFrameNow(), frame);
    }
}

TEST(HeartWallpaper, HeartShowsAfter3100Ms)
{
    BootForTest();
    AtShowTime(163400);
    HeartWallpaperScene();
    for (int64_t e : { 3100, 3101 }) {
        AtShowTime(163400 + e);
        HeartWallpaperScene();
        const std::vector<Color> drawn = ReadFrame();
        // Redraws the wallpaper alone, centred: (640 - 900) / 2 = -130 and (480 - 720) / 2 = -120.
        // An equal frame means no heart was drawn.
        ClearFrame(0);
        BlitOpaque(FacesWallpaper, -130, -120);
        EXPECT_EQ(drawn == ReadFrame(), e == 3100) << "e " << e;
    }
}

TEST(HeartWallpaper, WallpaperKeepsItsSizeInTheSpriteAndPulsesLater)
{
    BootForTest();
    EXPECT_EQ(GetSpriteWidth(FacesWallpaper), 720);
    AtShowTime(163400);
    HeartWallpaperScene();
    EXPECT_EQ(GetSpriteWidth(FacesWallpaper), 900);
    EXPECT_EQ(GetSpriteHeight(FacesWallpaper), 720);
    AtShowTime(163400 + 6400);
    HeartWallpaperScene();
    EXPECT_EQ(GetSpriteWidth(FacesWallpaper), 900);
    EXPECT_EQ(GetSpriteHeight(FacesWallpaper), 720);

    // The first pulse frame changes nothing: its step is still 0.
    AtShowTime(163400 + 6401);
    HeartWallpaperScene();
    EXPECT_EQ(GetSpriteWidth(FacesWallpaper), 900);
    EXPECT_EQ(GetSpriteHeight(FacesWallpaper), 720);
    AtShowTime(163400 + 6402); // + |sin 2| x 60 = 2.09
    HeartWallpaperScene();
    EXPECT_EQ(GetSpriteWidth(FacesWallpaper), 902);
    EXPECT_EQ(GetSpriteHeight(FacesWallpaper), 722);

    int widest = 0;
    for (int frame = 2; frame < 360; ++frame) {
        AtShowTime(163400 + 6401 + frame);
        HeartWallpaperScene();
        widest = std::max(widest, GetSpriteWidth(FacesWallpaper));
    }
    // Steps of 2 degrees over a full turn sum |sin| to about 114.6; times 60 that adds some 6875
    // to 900. The tolerance leaves room for whole-pixel rounding.
    EXPECT_NEAR(widest, 7770, 60);
    // The second half of the run takes back what the first added.
    EXPECT_NEAR(GetSpriteWidth(FacesWallpaper), 901, 3);
    // Both sides change by the same amount, so 900 - 720 = 180 survives the pulse.
    EXPECT_EQ(GetSpriteWidth(FacesWallpaper) - GetSpriteHeight(FacesWallpaper), 180);
}
