// Start-up failures end the program with their message and status 1; the
// catalogue gives every sprite its display size.
#include <gtest/gtest.h>

#include "shell/assets.h"
#include "shell/program.h"
#include "tests/support.h"

// These tests run the program's start-up, catalogue and exit on a headless device, with failures
// and key presses arranged before the call under test. Tests in which the program ends run
// QuillmoorMain in a gtest death-test child, where the exit status and the text on stderr can be
// checked. Tests that read loaded sprites or derived tables call BootForTest first, because it
// fills the globals they look at.
TEST(StartUp, NoAudioDeviceEndsWithTheMessageBeforeAnyDisplay)
{
    HeadlessFailAudio(true);
    EXPECT_EXIT(QuillmoorMain(), testing::ExitedWithCode(1), "Error: Can't sound initialize");
}

TEST(StartUp, NoFullScreenOrViewerWindowFallsBackToAWindowAndGoesOn)
{
    // The message names what was asked for: full screen, or --window SCALE.
    const struct
    {
        // Zero asks for full screen; another value multiplies 640 x 480, so 4 must be reported as
        // 2560 x 1920.
        int Scale;
        const char* Says;
    } cases[] = {
        { 0, "Error: Can't open in fullscreen mode\n" },
        { 1, "Error: Can't open the 640 x 480 window\n" },
        { 2, "Error: Can't open the 1280 x 960 window\n" },
        { 4, "Error: Can't open the 2560 x 1920 window\n" },
    };
    HeadlessFailFullScreen(true);
    StartSprites();
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        int64_t before = Millis();
        OpenDisplay(true, c.Scale);
        // The comparison has no tolerance, so any further wait inside OpenDisplay would break it.
        EXPECT_EQ(Millis() - before, 500) << c.Scale; // the settle follows a failure too
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Says) << c.Scale;
    }
}

TEST(Catalogue, EveryFileIsEmbeddedOnceAndFrameSevenSharesFrameThree)
{
    EXPECT_EQ(EmbeddedFileCount(), 43 - 1 + 6 + 1); // 42 pictures + the alias + 6 sounds
    const EmbeddedFile& a = FindEmbeddedFile("BloodCellFrame3.png");
    const EmbeddedFile& b = FindEmbeddedFile("BloodCellFrame7.png");
    // This compares addresses, not contents: a second embedded copy with the same bytes would
    // fail.
    EXPECT_EQ(a.Data, b.Data);
    // An unknown name still yields an entry to read, marked by null Data.
    EXPECT_EQ(FindEmbeddedFile("Nothing.png").Data, nullptr);
}

TEST(Catalogue, DisplaySizesAfterLoading)
{
    BootForTest();
    const struct
    {
        SpriteHandle* S;
        int W, H;
    } cases[] = {
        { &Canvas, 640, 480 },
        { &LoadingPicture, 640, 480 },
        { &LogoWordA, 374, 98 },
        { &LogoWordB, 256, 106 },
        { &ChromeFontSheet, 320, 200 },
        { &SkullPicture, 64, 64 },
        { &BatSprite3, 64, 64 },
        { &NeonFontSheet, 320, 310 },
        { &BloodDrop, 14, 20 },
        { &SplashFrame4, 134, 34 },
        { &FacesWallpaper, 720, 540 },
        { &HeartStrip, 303, 25 },
        { &CreditCodeLabel, 304, 152 },
        { &CreditGraphicsLabel, 366, 117 },
        { &CreditGraphicsName, 468, 80 },
        { &CreditMusicName, 522, 108 },
        { &BloodyHand, 274, 384 },
        { &BloodCellsPicture, 640, 480 },
    };
    for (auto c : cases) {
        EXPECT_EQ(GetSpriteWidth(*c.S), c.W);
        EXPECT_EQ(GetSpriteHeight(*c.S), c.H);
    }
    EXPECT_EQ(BloodCellFrames[0].DisplayWidth, 112);
    EXPECT_EQ(BloodCellFrames[4].DisplayHeight, 50);
    EXPECT_EQ(BloodCellFrames[7].Zoom, 30.0f);
    // Both frames come from the same file bytes but hold separate handles, which is what lets one
    // be released without the other.
    EXPECT_NE(BloodCellFrames[3].Sprite, BloodCellFrames[7].Sprite);
    ReleaseSprite(BloodCellFrames[3].Sprite);
    EXPECT_EQ(GetSpriteWidth(BloodCellFrames[7].Sprite), 114); // the twin stays usable
}

TEST(Derived, RasterBarsAreFramesWideGradientsStackedTwentyApart)
{
    BootForTest();
    for (int j = 0; j < 5; j++) {
        // The spacing equals the bar height checked below, so bar 4 starts at 80 and the bars meet
        // without gaps.
        EXPECT_EQ(RasterBars[j].Y, 20.0f * j);
        EXPECT_EQ(RasterBars[j].Speed, 3.0f * (j + 1));
        EXPECT_EQ(GetSpriteWidth(RasterBars[j].Sprite), 640);
        EXPECT_EQ(GetSpriteHeight(RasterBars[j].Sprite), 20);
        // Row 0 is black and therefore transparent: blitted opaque it shows black.
        ClearFrame(MakeColor(9, 9, 9));
        // The frame was cleared to a grey that is not black, so a skipped pixel keeps 9, 9, 9
        // while an opaque black one would read 0.
        BlitBlended(RasterBars[j].Sprite, 0, 0);
        EXPECT_EQ(FramePixel(5, 0), MakeColor(9, 9, 9));
        EXPECT_NE(FramePixel(5, 10), MakeColor(9, 9, 9));
    }
}

TEST(Derived, PixelTablesHoldTheTexturesRowMajor)
{
    BootForTest();
    bool anyNoise = false, anyFlesh = false;
    for (Color c : NoisePixels)
        anyNoise |= c != 0;
    for (Color c : FleshPixels)
        anyFlesh |= c != 0;
    EXPECT_TRUE(anyNoise);
    EXPECT_TRUE(anyFlesh);
    // The top byte must be clear, leaving the colour in the low 24 bits.
    EXPECT_EQ(NoisePixels[0] >> 24, 0u);
    EXPECT_EQ(BatFrames[4], BatSprite5);
}

TEST(Catalogue, ReleasingAllSpritesLeavesNoneHeld)
{
    BootForTest();
    // The sum is 215. Without this floor, the zero below would also pass if nothing had ever been
    // loaded.
    ASSERT_GT(SpritesHeld(), 43 + 60 + 100 + 5 + 10 - 3); // textures are gone already
    ReleaseAllSprites();
    EXPECT_EQ(SpritesHeld(), 0);
}

// The exit sequence releases every sprite and sound before it closes the
// screen; the services stopping afterwards would hide a leak.
static void CheckNothingHeld()
{
    // Only the first call reports, so the counts are those at the first close, even if the hook
    // runs again.
    static bool once = false;
    if (!once)
        std::fprintf(stderr, "held sprites=%d sounds=%d at %lld\n", SpritesHeld(), SoundsHeld(), (long long)Millis());
    once = true;
}

TEST(Catalogue, EscapeInTheShowReleasesEverything)
{
    // After the 500 ms settle and two intros of just over 5000 ms each, 12000 falls about a second
    // and a half into the show.
    HeadlessScheduleKeys({ { 12000, 27, true }, { 12000, 27, false } });
    HeadlessSetCloseHook(CheckNothingHeld);
    EXPECT_EXIT(QuillmoorMain(), testing::ExitedWithCode(0), "held sprites=0 sounds=0");
}
