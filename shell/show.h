// Program-wide state of the show, grouped by subject; each entry names the
// file that writes it. Scenes include this and the two platform headers.
#pragma once
#include <cstdint>

#include "platform/screen.h"
#include "platform/sound.h"

using SceneFn = void (*)();
// A procedure that draws one frame of a scene.

// A sprite with a position and motion (raster bars, blood cells).
struct MovingSprite
{
    SpriteHandle Sprite = 0;
    float X = 0.0f, Y = 0.0f;                    // screen position of the top-left corner
    int32_t DisplayWidth = 0, DisplayHeight = 0; // display size as set at load time
    float Speed = 0.0f;                          // signed speed of the scene that moves it
    float Zoom = 0.0f;                           // zoom factor
};

// ---- show clock (shell/program.cpp) ----------------------------------------
extern int64_t ShowStart; // Millis() value that is show time 0

// ---- shared tables ------------------------------------------------------------
extern float SineTable[361];            // whole degrees 0..360 (shell/tables.cpp)
extern float CosineTable[361];          // likewise
extern Color NoisePixels[90000];        // NoiseTexture, row * 300 + column (shell/derived.cpp)
extern Color FleshPixels[65536];        // FleshTexture, row * 256 + column (shell/derived.cpp)
extern SpriteHandle BatFrames[5];       // BatSprite1..5 (shell/derived.cpp)
extern MovingSprite RasterBars[5];      // scroller bars (shell/derived.cpp)
extern MovingSprite BloodCellFrames[8]; // blood cell sprites (shell/derived.cpp)
extern Color LightTable[4096];          // 64 x 64 grey light spot (scenes/middle/light_blobs.cpp)

// ---- sprites of the catalogue (shell/assets.cpp) ------------------------------
extern SpriteHandle Canvas; // 320 x 240, shown at 640 x 480
extern SpriteHandle LoadingPicture, SlabsPicture, LogoWordA, LogoWordB;
extern SpriteHandle ChromeFontSheet, CloudsPicture, SkullPicture;
extern SpriteHandle BatSprite1, BatSprite2, BatSprite3, BatSprite4, BatSprite5;
extern SpriteHandle GhoulPortrait, NeonFontSheet, BloodDrop, BloodPuddle, PuddleSplash;
extern SpriteHandle SplashFrame1, SplashFrame2, SplashFrame3, SplashFrame4;
extern SpriteHandle FloppyPicture, FacesWallpaper, HeartStrip;
extern SpriteHandle CreditCodeLabel, CreditCodeName, CreditGraphicsLabel, CreditGraphicsName;
extern SpriteHandle CreditMusicLabel, CreditMusicName, BloodyHand, BiohazardPicture, BloodCellsPicture;
constexpr Color LogoKeyColor = MakeColor(177, 181, 190);

// ---- sprite tables built by scene start-up steps, freed by their release steps ----
extern SpriteHandle ChromeGlyphs[61];     // codes 32..92 (scenes/opening/text_writer.cpp)
extern SpriteHandle NeonGlyphs[101];      // codes 32..132 (scenes/opening/text_writer.cpp)
SpriteHandle HeartFrameSprite(int index); // HeartFrames entry 0..10, 0 if none (scenes/closing/heart_wallpaper.cpp)

// ---- sounds held for the whole run (shell/startup.cpp) ------------------------
extern SoundHandle Music, LoadDisk, TurnOffTV, Horror;

// ---- shared procedures --------------------------------------------------------
void WhiteFlashScene();                                        // shell/timeline.cpp
void DrawBitmapText(int font, int x, int y, const char* text); // scenes/opening/text_writer.cpp

int32_t RoundEven(double v);
// Nearest integer, halves to the even neighbour (never truncates).
int64_t RoundEven64(double v);
