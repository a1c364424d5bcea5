// The two painted pictures: the ghoul of the greetings and the two-faced
// wallpaper tile of the turning heart.
#pragma once

#include "tools/assetgen/assetgen.h"

Image PaintGhoulPortrait();  // 320 x 240
Image PaintFacesWallpaper(); // 720 x 540, nine by nine 80 x 60 tiles
