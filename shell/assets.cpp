// The picture catalogue: every embedded picture becomes a sprite, in a fixed
// order, with the display size the scenes expect; all released at the end.
#include "shell/assets.h"

#include <cstring>

#include "scenes/scenes.h"
#include "shell/ending.h"
#include "shell/show.h"

// Looks embedded files up by name and turns the pictures among them into sprites held in global
// handles. LoadSprites walks one table twice, first decoding each PNG into the variable its row
// points at, then setting display sizes, and finally hands the two textures to DeriveSpriteData.
// Scenes read the handles directly, so they have to run between LoadSprites and ReleaseAllSprites.
// The release walks the same table but leaves out sprites that are freed elsewhere, so the order
// of the rows matters to it too.
extern const EmbeddedFile EmbeddedFiles[];
extern const int EmbeddedFilesCount;

int EmbeddedFileCount() { return EmbeddedFilesCount; }
// The index is not checked: callers keep it from 0 to EmbeddedFileCount() - 1.
const EmbeddedFile& EmbeddedFileAt(int index) { return EmbeddedFiles[index]; }

// A linear search by exact, case-sensitive name; if two entries shared a name, the first would
// win.
const EmbeddedFile& FindEmbeddedFile(const char* name)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const EmbeddedFile none = { "", nullptr, 0 };
    for (int i = 0; i < EmbeddedFilesCount; i++)
        if (std::strcmp(EmbeddedFiles[i].Name, name) == 0)
            return EmbeddedFiles[i];
    return none;
}

// The 320 x 240 surface that scenes share: one draws its frame here, then blits it to the screen
// at twice the size. Its contents last until the next scene draws over them.
SpriteHandle Canvas;
SpriteHandle LoadingPicture, SlabsPicture, LogoWordA, LogoWordB;
// BuildFontGlyphs reads the pixels of ChromeFontSheet and NeonFontSheet, so it can only run once
// LoadSprites has filled both.
SpriteHandle ChromeFontSheet, CloudsPicture, SkullPicture;
SpriteHandle BatSprite1, BatSprite2, BatSprite3, BatSprite4, BatSprite5;
SpriteHandle GhoulPortrait, NeonFontSheet, BloodDrop, BloodPuddle, PuddleSplash;
SpriteHandle SplashFrame1, SplashFrame2, SplashFrame3, SplashFrame4;
SpriteHandle FloppyPicture, FacesWallpaper, HeartStrip;
SpriteHandle CreditCodeLabel, CreditCodeName, CreditGraphicsLabel, CreditGraphicsName;
SpriteHandle CreditMusicLabel, CreditMusicName, BloodyHand, BiohazardPicture, BloodCellsPicture;
static SpriteHandle FleshTexture; // only until its pixels are copied
static SpriteHandle NoiseTexture; // likewise

// How a picture's display size follows from its pixel size.
enum class Shown
{
    Unchanged,
    FullScreen,
    Times2,
    Times3,
    Times4,
    Skull
};

// Handle points at the global variable, not at a sprite, so one constant table serves to fill the
// variables and later to read whatever they hold by then.
struct Picture
{
    SpriteHandle* Handle;
    const char* File;
    Shown Size;
};

// Catalogue pictures 1..43 in load order; the blood cells load into records.
static const Picture Catalogue[] = {
    { &LoadingPicture, "LoadingPicture.png", Shown::FullScreen },
    { &SlabsPicture, "SlabsPicture.png", Shown::FullScreen },
    { &LogoWordA, "LogoWordA.png", Shown::Times2 },
    { &LogoWordB, "LogoWordB.png", Shown::Times2 },
    { &ChromeFontSheet, "ChromeFontSheet.png", Shown::Unchanged },
    { &FleshTexture, "FleshTexture.png", Shown::Unchanged },
    { &NoiseTexture, "NoiseTexture.png", Shown::Unchanged },
    { &CloudsPicture, "CloudsPicture.png", Shown::FullScreen },
    { &SkullPicture, "SkullPicture.png", Shown::Skull },
    { &BatSprite1, "BatSprite1.png", Shown::Times2 },
    { &BatSprite2, "BatSprite2.png", Shown::Times2 },
    { &BatSprite3, "BatSprite3.png", Shown::Times2 },
    { &BatSprite4, "BatSprite4.png", Shown::Times2 },
    { &BatSprite5, "BatSprite5.png", Shown::Times2 },
    { &GhoulPortrait, "GhoulPortrait.png", Shown::FullScreen },
    { &NeonFontSheet, "NeonFontSheet.png", Shown::Unchanged },
    { &BloodDrop, "BloodDrop.png", Shown::Times2 },
    { &BloodPuddle, "BloodPuddle.png", Shown::Times2 },
    { &PuddleSplash, "PuddleSplash.png", Shown::Times2 },
    { &SplashFrame1, "SplashFrame1.png", Shown::Times2 },
    { &SplashFrame2, "SplashFrame2.png", Shown::Times2 },
    { &SplashFrame3, "SplashFrame3.png", Shown::Times2 },
    { &SplashFrame4, "SplashFrame4.png", Shown::Times2 },
    { &FloppyPicture, "FloppyPicture.png", Shown::FullScreen },
    { &FacesWallpaper, "FacesWallpaper.png", Shown::Unchanged },
    { &HeartStrip, "HeartStrip.png", Shown::Unchanged },
    { &CreditCodeLabel, "CreditCodeLabel.png", Shown::Times4 },
    { &CreditCodeName, "CreditCodeName.png", Shown::Times4 },
    { &CreditGraphicsLabel, "CreditGraphicsLabel.png", Shown::Times3 },
    { &CreditGraphicsName, "CreditGraphicsName.png", Shown::Times2 },
    { &CreditMusicLabel, "CreditMusicLabel.png", Shown::Times4 },
    { &CreditMusicName, "CreditMusicName.png", Shown::Times3 },
    { &BloodyHand, "BloodyHand.png", Shown::Times2 },
    { &BiohazardPicture, "BiohazardPicture.png", Shown::FullScreen },
    { &BloodCellsPicture, "BloodCellsPicture.png", Shown::FullScreen },
    { &BloodCellFrames[0].Sprite, "BloodCellFrame0.png", Shown::Times2 },
    { &BloodCellFrames[1].Sprite, "BloodCellFrame1.png", Shown::Times2 },
    { &BloodCellFrames[2].Sprite, "BloodCellFrame2.png", Shown::Times2 },
    { &BloodCellFrames[3].Sprite, "BloodCellFrame3.png", Shown::Times2 },
    { &BloodCellFrames[4].Sprite, "BloodCellFrame4.png", Shown::Times2 },
    { &BloodCellFrames[5].Sprite, "BloodCellFrame5.png", Shown::Times2 },
    { &BloodCellFrames[6].Sprite, "BloodCellFrame6.png", Shown::Times2 },
    { &BloodCellFrames[7].Sprite, "BloodCellFrame7.png", Shown::Times2 },
};
constexpr int CatalogueSize = int(sizeof Catalogue / sizeof Catalogue[0]);
// The count alone is checked here. ReleaseAllSprites also relies on the eight blood cells being
// the last rows, so a new picture goes above them and this number goes up by one.
static_assert(CatalogueSize == 43);

// Meant to run once per sprite: the multiples start from the current display size, so a second
// Times2 would give four times the size. A 50 x 20 picture marked Times3 is shown at 150 x 60.
static void SetDisplaySize(SpriteHandle s, Shown size)
{
    int factor = 1;
    switch (size) {
    case Shown::Unchanged:
        return;
    // A fixed size whatever the picture's own pixels are, the same as the scaled Canvas.
    case Shown::FullScreen:
        SetSpriteScale(s, 640, 480);
        return;
    case Shown::Skull:
        SetSpriteScale(s, 64, 64);
        return;
    case Shown::Times2:
        factor = 2;
        break;
    case Shown::Times3:
        factor = 3;
        break;
    case Shown::Times4:
        factor = 4;
        break;
    }
    SetSpriteScale(s, GetSpriteWidth(s) * factor, GetSpriteHeight(s) * factor);
}

void LoadSprites()
{
    SetSpriteSmoothing(0);
    Canvas = NewSprite(320, 240);
    SetSpriteScale(Canvas, 640, 480);
    for (const Picture& p : Catalogue) {
        // Asked before each picture, so a quit request waits for one decode at most, not for the
        // whole catalogue.
        EndIfQuitRequested();
        const EmbeddedFile& f = FindEmbeddedFile(p.File);
        *p.Handle = SpriteFromPng(f.Data, f.Size);
    }
    // The sizes need the decoded sprites, hence a second pass. PrepareBloodCells later sets the
    // blood cells' scale again, from their pixel size, so the two doublings do not add up.
    for (const Picture& p : Catalogue) {
        SetDisplaySize(*p.Handle, p.Size);
        // The two logo words are picked out by the address of their variable; they are the only
        // pictures here given a colour key.
        if (p.Handle == &LogoWordA || p.Handle == &LogoWordB)
            SetSpriteColorKey(*p.Handle, LogoKeyColor);
    }
    // Comes after the loop because it uses the loaded blood cells and bats as well as the
    // textures. It frees both textures once their pixels are copied.
    DeriveSpriteData(NoiseTexture, FleshTexture);
    // The handles were passed by value, so these variables still name freed sprites. Clearing them
    // keeps the loop in ReleaseAllSprites from releasing the textures a second time.
    NoiseTexture = FleshTexture = 0;
}

// Each sprite must be freed by one owner only. The loop covers rows 0 to 34 of 43; rows 35 to 42
// belong to ReleaseDerivedSprites. The bats go in the loop, and BatFrames merely holds copies of
// their handles, which are no longer valid afterwards.
void ReleaseAllSprites()
{
    ReleaseSprite(Canvas);
    // The eight blood cells come last in the catalogue and go with their
    // records below; the font sheet goes after its glyphs; the two textures
    // are gone already and hold 0.
    for (int i = 0; i < CatalogueSize - 8; i++)
        if (Catalogue[i].Handle != &ChromeFontSheet)
            ReleaseSprite(*Catalogue[i].Handle);
    ReleaseFontGlyphs();
    ReleaseSprite(ChromeFontSheet);
    ReleaseDerivedSprites();
    ReleaseHeartFrames();
}
