// The picture generators, one per catalogue file, by family.
#pragma once

#include "tools/assetgen/assetgen.h"

// pictures/textures.cpp
Image MakeLoadingPicture(); // 320 x 240
Image MakeFleshTexture();   // 256 x 256
Image MakeNoiseTexture();   // 300 x 300
Image MakeCloudsPicture();  // 320 x 240

// pictures/shapes.cpp
Image MakeSlabsPicture();     // 320 x 240
Image MakeLogoWordA();        // 187 x 49
Image MakeLogoWordB();        // 128 x 53
Image MakeFloppyPicture();    // 320 x 240
Image MakeBloodyHand();       // 137 x 192
Image MakeBiohazardPicture(); // 320 x 240

// pictures/fonts.cpp
Image MakeChromeFontSheet();     // 320 x 200
Image MakeNeonFontSheet();       // 320 x 310
Image MakeCreditCodeLabel();     // 76 x 38
Image MakeCreditCodeName();      // 75 x 39
Image MakeCreditGraphicsLabel(); // 122 x 39
Image MakeCreditGraphicsName();  // 234 x 40
Image MakeCreditMusicLabel();    // 80 x 37
Image MakeCreditMusicName();     // 174 x 36

// pictures/pixelart.cpp
Image MakeSkullPicture();   // 136 x 160
Image MakeBatSprite1();     // 32 x 32
Image MakeBatSprite2();     // 32 x 32
Image MakeBatSprite3();     // 32 x 32
Image MakeBatSprite4();     // 32 x 32
Image MakeBatSprite5();     // 32 x 32
Image MakeGhoulPortrait();  // 320 x 240
Image MakeBloodDrop();      // 7 x 10
Image MakeBloodPuddle();    // 24 x 7
Image MakePuddleSplash();   // 24 x 7
Image MakeSplashFrame1();   // 67 x 17
Image MakeSplashFrame2();   // 67 x 17
Image MakeSplashFrame3();   // 67 x 17
Image MakeSplashFrame4();   // 67 x 17
Image MakeFacesWallpaper(); // 720 x 540
Image MakeHeartStrip();     // 303 x 25

// pictures/render3d.cpp
Image MakeBloodCellsPicture(); // 320 x 240
Image MakeBloodCellFrame0();   // 56 x 52
Image MakeBloodCellFrame1();   // 36 x 48
Image MakeBloodCellFrame2();   // 35 x 73
Image MakeBloodCellFrame3();   // 57 x 47
Image MakeBloodCellFrame4();   // 53 x 25
Image MakeBloodCellFrame5();   // 63 x 51
Image MakeBloodCellFrame6();   // 43 x 47
