// Blits onto the frame: scaling, mirroring, turning, intensity, tint, key and
// clipping, each checked pixel by pixel against the sampling rule written out
// independently (source index = floor((d + 0.5) x size / display size)).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/frame_util.h"

namespace {

constexpr Color Marker = MakeColor(1, 2, 3); // frame colour no sprite uses

// Adding 0.5 samples at the centre of the display pixel. For 5 source pixels shown 7 wide, d =
// 0..6 gives 0, 1, 1, 2, 3, 3, 4. The display size must be above zero.
int Sampled(int d, int size, int display) { return int(std::floor((d + 0.5) * size / display)); }

// Every frame pixel against the expected source pixel of an unturned blit at
// (x, y), plus the frame untouched around it.
void ExpectScaledBlit(int w, int h, int dw, int dh, int x, int y)
{
    // A negative display size mirrors the picture but does not move it: the rectangle still starts
    // at (x, y) and measures |dw| x |dh|.
    int aw = std::abs(dw), ah = std::abs(dh);
    for (int fy = 0; fy < FrameH; fy++) {
        for (int fx = 0; fx < FrameW; fx++) {
            int dx = fx - x, dy = fy - y;
            uint32_t got = FrameAt(fx, fy);
            // Only frame pixels are visited, so the part of a blit beyond the frame's edges needs
            // no special case here.
            if (dx < 0 || dy < 0 || dx >= aw || dy >= ah) {
                ASSERT_EQ(got, Marker) << "outside the rectangle at " << fx << "," << fy;
                continue;
            }
            // Mirroring counts the display column from the far edge before sampling. For 4 pixels
            // shown at -8, dx = 0 becomes 7 and samples column 3, so the last source column stands
            // at the left.
            int col = Sampled(dw < 0 ? aw - 1 - dx : dx, w, aw);
            int row = Sampled(dh < 0 ? ah - 1 - dy : dy, h, ah);
            ASSERT_EQ(got, ColourAt(col, row))
                << w << "x" << h << " at " << dw << "x" << dh << ", frame " << fx << "," << fy;
        }
    }
}

// W and H are the sprite's own pixels; the display sizes may be negative, which mirrors that axis.
struct ScaleCase
{
    int W, H, DisplayW, DisplayH, X, Y;
};

// GoogleTest finds this overload by argument type and uses it to name the case in its output.
void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.W << "x" << c.H << " shown " << c.DisplayW << "x" << c.DisplayH << " at " << c.X << "," << c.Y;
}

// The plain TESTs below share this name without a clash, because the instantiated suite is
// registered as Sizes/ScaledBlit.
class ScaledBlit : public testing::TestWithParam<ScaleCase>
{
};

TEST_P(ScaledBlit, EachFramePixelShowsTheNearestSourcePixel)
{
    const ScaleCase& c = GetParam();
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(c.W, c.H);
    SetSpriteScale(s, c.DisplayW, c.DisplayH);
    BlitOpaque(s, c.X, c.Y);
    ExpectScaledBlit(c.W, c.H, c.DisplayW, c.DisplayH, c.X, c.Y);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledBlit,
    testing::Values(ScaleCase { 3, 2, 3, 2, 10, 20 }, // pixel size
        ScaleCase { 3, 2, 9, 4, 10, 20 },             // factors 3 and 2
        ScaleCase { 320, 240, 640, 480, 0, 0 },       // the doubled Canvas
        ScaleCase { 720, 4, 900, 5, -130, 100 },      // wallpaper width
        ScaleCase { 5, 3, 7, 5, 30, 40 },             // uneven growth
        ScaleCase { 8, 8, 3, 3, 50, 50 },             // shrink
        ScaleCase { 4, 2, -8, 2, 60, 10 },            // mirrored across
        ScaleCase { 4, 3, 4, -6, 60, 10 },            // mirrored upside down
        ScaleCase { 5, 3, -7, -5, 600, 470 }));       // both, clipped

// With a whole factor k the sampling rule reduces to x / k: at factor 3, frame columns 7, 8 and 9
// all show source column 0.
TEST(ScaledBlit, WholeFactorsReplicateEachPixelIntoAnExactBlock)
{
    for (int k = 1; k <= 5; k++) {
        ClearFrame(Marker);
        SpriteHandle s = NumberedSprite(6, 4);
        SetSpriteScale(s, 6 * k, 4 * k);
        BlitOpaque(s, 7, 9);
        for (int y = 0; y < 4 * k; y++)
            for (int x = 0; x < 6 * k; x++)
                ASSERT_EQ(FrameAt(7 + x, 9 + y), ColourAt(x / k, y / k)) << "factor " << k;
        ReleaseSprite(s);
    }
}

TEST(ScaledBlit, SevenTwentyToNineHundredRepeatsEveryFourthColumnWithoutDrift)
{
    // 900 / 720 = 5 / 4: in each run of five frame columns the source column
    // 4n + 2 shows twice and the others once, all the way across.
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(720, 1);
    // The visible stretch starts and ends on whole runs: 512 source columns make 128 groups of
    // four, each five frame columns wide, which adds up to the 640 columns of the frame.
    SetSpriteScale(s, 900, 1);
    BlitOpaque(s, -130, 0);
    std::vector<int> shown(720, 0);
    for (int fx = 0; fx < FrameW; fx++)
        shown[size_t(ShownColumn(FrameAt(fx, 0)))]++;
    // Frame columns 0..639 are display columns 130..769: source 104..615.
    for (int col = 104; col <= 615; col++)
        EXPECT_EQ(shown[size_t(col)], col % 4 == 2 ? 2 : 1) << "column " << col;
    // The counts do not tell where a column stands, so both ends are pinned: 130.5 x 0.8 = 104.4
    // gives column 104, and 769.5 x 0.8 = 615.6 gives 615.
    EXPECT_EQ(ShownColumn(FrameAt(0, 0)), Sampled(130, 720, 900));
    EXPECT_EQ(ShownColumn(FrameAt(639, 0)), Sampled(769, 720, 900));
}

TEST(ScaledBlit, MinusOneKeepsThePixelSizeUnmirrored)
{
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(5, 4);
    // A different size is set first, so that the -1 below has something to undo.
    SetSpriteScale(s, 20, 20);
    // -1 is a special value meaning the sprite's own pixel size on that axis, not a mirrored
    // display one pixel wide.
    SetSpriteScale(s, -1, -1);
    EXPECT_EQ(GetSpriteWidth(s), 5);
    EXPECT_EQ(GetSpriteHeight(s), 4);
    BlitOpaque(s, 3, 3);
    ExpectScaledBlit(5, 4, 5, 4, 3, 3);
}

TEST(ScaledBlit, ZeroDisplaySizeDrawsNothing)
{
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(5, 4);
    // Each axis is set to zero in turn while the other stays at 10, once through the opaque blit
    // and once through the blended one.
    SetSpriteScale(s, 0, 10);
    BlitOpaque(s, 3, 3);
    SetSpriteScale(s, 10, 0);
    BlitBlended(s, 3, 3);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            ASSERT_EQ(FrameAt(x, y), Marker);
}

// ---- turning -------------------------------------------------------------

constexpr Color A = MakeColor(200, 0, 0), B = MakeColor(0, 200, 0), C = MakeColor(0, 0, 200),
                D = MakeColor(200, 200, 0);

// The colours are those expected in the four quadrants of the display after the turn; unturned
// they read A, B over C, D.
struct QuarterCase
{
    double Angle;
    Color TopLeft, TopRight, BottomLeft, BottomRight;
};

void PrintTo(const QuarterCase& c, std::ostream* os) { *os << c.Angle << " degrees"; }

class QuarterTurn : public testing::TestWithParam<QuarterCase>
{
};

TEST_P(QuarterTurn, TwoByTwoLandsExactlyClockwise)
{
    const QuarterCase& c = GetParam();
    // Factor 3 turns each source pixel into a 3 x 3 block, so an edge that is one pixel off shows
    // up inside the square as well as around it.
    for (int factor : { 1, 3 }) {
        ClearFrame(Marker);
        SpriteHandle s = SpriteOf(2, 2, { A, B, C, D });
        SetSpriteScale(s, 2 * factor, 2 * factor);
        // A last argument of 0 sets the angle outright; 1, used in RelativeTurnsAddUp, adds to the
        // angle already there.
        SetSpriteAngle(s, c.Angle, 0);
        BlitOpaque(s, 10, 20);
        for (int y = 0; y < 2 * factor; y++) {
            for (int x = 0; x < 2 * factor; x++) {
                Color want
                    = y < factor ? (x < factor ? c.TopLeft : c.TopRight) : (x < factor ? c.BottomLeft : c.BottomRight);
                ASSERT_EQ(FrameAt(10 + x, 20 + y), want) << c.Angle << " degrees, factor " << factor;
            }
        }
        // These neighbours to the left, to the right and below must keep the marker, which catches
        // a turned square that has shifted or grown.
        EXPECT_EQ(FrameAt(9, 20), Marker);
        EXPECT_EQ(FrameAt(10 + 2 * factor, 20), Marker);
        EXPECT_EQ(FrameAt(10, 20 + 2 * factor), Marker);
        ReleaseSprite(s);
    }
}

// A clockwise quarter turn brings the bottom-left C to the top left and A to the top right. Angles
// wrap: -90 expects the same as 270, and 450 the same as 90.
INSTANTIATE_TEST_SUITE_P(Angles, QuarterTurn,
    testing::Values(QuarterCase { 0, A, B, C, D }, QuarterCase { 90, C, A, D, B }, QuarterCase { 180, D, C, B, A },
        QuarterCase { 270, B, D, A, C }, QuarterCase { -90, B, D, A, C }, QuarterCase { 450, C, A, D, B }));

TEST(TurnedBlit, NinetyDegreesOnAnOblongTurnsAboutItsCentre)
{
    // 4 x 2 at (100, 100): centre (102, 101). Turned it stands 2 wide and
    // 4 tall around the same centre, the source's top row down the right side.
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(4, 2);
    SetSpriteAngle(s, 90, 0);
    BlitOpaque(s, 100, 100);
    for (int y = 95; y < 108; y++) {
        for (int x = 95; x < 108; x++) {
            bool inside = x >= 101 && x < 103 && y >= 99 && y < 103;
            // Going down the frame walks along a source row, and going left moves to the next row.
            // Frame (102, 99) shows source (0, 0), and (101, 102) shows source (3, 1).
            Color want = inside ? ColourAt(y - 99, 1 - (x - 101)) : Marker;
            ASSERT_EQ(FrameAt(x, y), want) << x << "," << y;
        }
    }
}

TEST(TurnedBlit, RelativeTurnsAddUp)
{
    SpriteHandle s = NumberedSprite(6, 4);
    SetSpriteScale(s, 12, 8);
    SetSpriteAngle(s, 90, 0);
    ClearFrame(Marker);
    BlitOpaque(s, 50, 60);
    // The frame is copied out because the next ClearFrame() overwrites the buffer that
    // FrameWords() points to.
    std::vector<uint32_t> absolute(FrameWords(), FrameWords() + FrameW * FrameH);
    // This replaces the 90 set above; the sixty relative steps of 1 then bring 30 back to 90.
    SetSpriteAngle(s, 30, 0);
    for (int i = 0; i < 60; i++)
        SetSpriteAngle(s, 1, 1);
    ClearFrame(Marker);
    BlitOpaque(s, 50, 60);
    std::vector<uint32_t> relative(FrameWords(), FrameWords() + FrameW * FrameH);
    EXPECT_EQ(absolute, relative);
}

TEST(TurnedBlit, FortyFiveDegreesMakesADiamondWithTheTopLeftCornerOnTop)
{
    // 10 x 10 at (100, 100), centre (105, 105); the top-left 3 x 3 block is
    // red. Turned 45 degrees clockwise that corner points straight up.
    std::vector<Color> colours(100, B);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            colours[size_t(y * 10 + x)] = A;
    SpriteHandle s = SpriteOf(10, 10, colours);
    SetSpriteAngle(s, 45, 0);
    ClearFrame(Marker);
    BlitOpaque(s, 100, 100);
    // This pixel's centre is (-0.5, -5.5) from the display centre. Its reach of 6 lies within the
    // half diagonal of 5 sqrt 2, about 7.07, while an unturned corner has a reach of 9.
    EXPECT_EQ(FrameAt(104, 99), A); // just below the top corner
    EXPECT_EQ(FrameAt(105, 99), A);
    EXPECT_EQ(FrameAt(104, 105), B);      // centre
    EXPECT_EQ(FrameAt(100, 100), Marker); // the unturned corners are now empty
    EXPECT_EQ(FrameAt(109, 109), Marker);
    EXPECT_EQ(FrameAt(109, 100), Marker);
    EXPECT_EQ(FrameAt(100, 109), Marker);
    // Pixel centres within the diamond |rx| + |ry| < 5 sqrt 2 are covered.
    int covered = 0;
    for (int y = 90; y < 120; y++) {
        for (int x = 90; x < 120; x++) {
            double rx = x + 0.5 - 105, ry = y + 0.5 - 105;
            // Both offsets end in .5, so reach is a whole number and never falls in the narrow
            // band around the edge that the two tests below leave open.
            double reach = std::fabs(rx) + std::fabs(ry), edge = 5 * std::sqrt(2.0);
            bool on = FrameAt(x, y) != Marker;
            covered += on;
            if (reach < edge - 0.01) {
                ASSERT_TRUE(on) << x << "," << y;
            }
            if (reach > edge + 0.01) {
                ASSERT_FALSE(on) << x << "," << y;
            }
        }
    }
    // Centres with a reach of 1 to 7 are inside, 28 in each quadrant and 112 in all. That is
    // exactly 12 above the area of 100, and EXPECT_NEAR accepts a difference equal to its limit.
    EXPECT_NEAR(covered, 100, 12);
}

TEST(TurnedBlit, NearlyQuarterTurnsDrawLikeQuarterTurns)
{
    SpriteHandle s = SpriteOf(2, 2, { A, B, C, D });
    SetSpriteScale(s, 6, 6);
    SetSpriteAngle(s, 90, 0);
    ClearFrame(Marker);
    BlitOpaque(s, 10, 20);
    std::vector<uint32_t> exact(FrameWords(), FrameWords() + FrameW * FrameH);
    // So small an error moves the corners of a 6 x 6 display by less than a hundred-millionth of a
    // pixel, yet rounding at the edges could still drop or add a row. Comparing whole frames
    // catches that.
    for (double angle : { 89.9999999, 90.0000001 }) {
        SetSpriteAngle(s, angle, 0);
        ClearFrame(Marker);
        BlitOpaque(s, 10, 20);
        EXPECT_EQ(std::vector<uint32_t>(FrameWords(), FrameWords() + FrameW * FrameH), exact) << angle;
    }
}

TEST(TurnedBlit, FarOffOrDegenerateTurnedBlitsDrawNothing)
{
    SpriteHandle s = NumberedSprite(16, 16);
    SetSpriteAngle(s, 45, 0);
    ClearFrame(Marker);
    // Turned by 45 degrees the sprite reaches about 11.3 from its centre. At -30 the centre is at
    // -22, so it ends near -10.7; at 700 it starts near 696.7, past both the right and the bottom
    // edge.
    for (int at : { -100000, -30, 700, 100000 }) {
        BlitOpaque(s, at, 100);
        BlitOpaque(s, 100, at);
    }
    SetSpriteScale(s, 1, 100000); // a sliver, turned
    SetSpriteAngle(s, 0.0001, 0);
    // The sliver's centre is at (2000.5, 0), so it spans the frame's full height but stays far to
    // the right: over its half length of 50000 this angle shifts it by less than 0.1 pixel.
    BlitBlended(s, 2000, -50000);
    for (int y = 0; y < FrameH; y++)
        for (int x = 0; x < FrameW; x++)
            ASSERT_EQ(FrameAt(x, y), Marker) << x << "," << y;
}

TEST(TurnedBlit, HugeTurnedDisplayCoversTheFrameAroundItsCentre)
{
    // The pulsing wallpaper's deepest zoom: only the on-screen part is drawn.
    SpriteHandle s = NumberedSprite(300, 240);
    // The frame's corners are 400 pixels from its centre and the nearest display edge is 3795
    // away, so the sprite covers the frame at whatever angle.
    SetSpriteScale(s, 7770, 7590);
    SetSpriteAngle(s, 37, 0);
    ClearFrame(Marker);
    // Subtracting half the display size, 7770 / 2 = 3885 and 7590 / 2 = 3795, puts the display
    // centre on the frame centre.
    BlitOpaque(s, 320 - 3885, 240 - 3795);
    for (int y = 0; y < FrameH; y += 7)
        for (int x = 0; x < FrameW; x += 7)
            ASSERT_NE(FrameAt(x, y), Marker) << x << "," << y;
    // The frame centre is the display centre: source pixel (150, 120).
    EXPECT_EQ(FrameAt(320, 240), ColourAt(150, 120));
}

TEST(SmoothedBlit, BlendsNeighboursButKeepsKeyedEdgesCrisp)
{
    // Red and blue shown 4 wide: frame pixel 1 samples at 0.75 source pixels,
    // a quarter of the way from red's centre to blue's.
    SpriteHandle s = SpriteOf(3, 1, { MakeColor(200, 0, 0), MakeColor(0, 0, 200), 0 });
    SetSpriteScale(s, 6, 1);
    // The setting takes no sprite handle, so it is not tied to this sprite and has to be switched
    // off again below.
    SetSpriteSmoothing(1);
    ClearFrame(Marker);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), MakeColor(200, 0, 0));
    EXPECT_EQ(FrameAt(1, 0), MakeColor(150, 0, 50));
    // This pixel samples at 1.25, three quarters of the way from red's centre at 0.5 to blue's at
    // 1.5: 50 of red and 150 of blue.
    EXPECT_EQ(FrameAt(2, 0), MakeColor(50, 0, 150));
    EXPECT_EQ(FrameAt(3, 0), MakeColor(0, 0, 200)); // its transparent neighbour adds nothing
    // The sample at 2.25 falls in the transparent source pixel, so the frame stays as it was
    // although blue is next to it.
    EXPECT_EQ(FrameAt(4, 0), Marker);
    SetSpriteSmoothing(0);
    ClearFrame(Marker);
    BlitBlended(s, 0, 0);
    // Without smoothing the samples at 0.75 and 1.25 simply fall in source pixels 0 and 1.
    EXPECT_EQ(FrameAt(1, 0), MakeColor(200, 0, 0));
    EXPECT_EQ(FrameAt(2, 0), MakeColor(0, 0, 200));
}

// ---- intensity, tint, key ---------------------------------------------------

constexpr Color Under = MakeColor(10, 20, 250); // the frame below
constexpr Color Over = MakeColor(200, 100, 50); // the sprite's opaque colour

// Intensities outside 0..255 act like the nearer limit: 1000 gives the sprite's full colour and -4
// leaves the frame unchanged.
struct BlendCase
{
    int Intensity;
    bool Tinted;
    Color Result; // where the sprite is opaque
};

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << "intensity " << c.Intensity << (c.Tinted ? " tinted" : "");
}

class BlendedBlit : public testing::TestWithParam<BlendCase>
{
};

TEST_P(BlendedBlit, OpaquePixelsMixAndTransparentOnesLeaveTheFrame)
{
    const BlendCase& c = GetParam();
    ClearFrame(Under);
    SpriteHandle s = SpriteOf(2, 1, { Over, 0 });
    SetSpriteScale(s, 4, 2);
    // The tint replaces the sprite's colour and is then mixed like it. At 120 over Under, green is
    // (255 x 120 + 20 x 135 + 127) / 255 = 33427 / 255 = 131.
    if (c.Tinted)
        BlitBlendedTint(s, 100, 100, c.Intensity, MakeColor(0, 255, 0));
    else
        BlitBlended(s, 100, 100, c.Intensity);
    for (int y = 100; y < 102; y++) {
        EXPECT_EQ(FrameAt(100, y), c.Result);
        EXPECT_EQ(FrameAt(101, y), c.Result);
        // Shown 4 wide, each source pixel covers two frame columns; these two belong to the
        // transparent one and must keep the frame at each intensity.
        EXPECT_EQ(FrameAt(102, y), Under);
        EXPECT_EQ(FrameAt(103, y), Under);
    }
    EXPECT_EQ(FrameAt(99, 100), Under);
}

// (src x i + dst x (255 - i) + 127) / 255 per channel, worked by hand:
// at 120, red (200 x 120 + 10 x 135 + 127) / 255 = 25477 / 255 = 99.
INSTANTIATE_TEST_SUITE_P(Intensities, BlendedBlit,
    testing::Values(BlendCase { 255, false, Over }, BlendCase { 120, false, MakeColor(99, 58, 156) },
        BlendCase { 0, false, Under }, BlendCase { 1000, false, Over }, BlendCase { -4, false, Under },
        BlendCase { 255, true, MakeColor(0, 255, 0) }, BlendCase { 120, true, MakeColor(5, 131, 132) },
        BlendCase { 0, true, Under }));

TEST(BlendedBlit, DefaultIntensityIsFull)
{
    ClearFrame(Under);
    SpriteHandle s = SpriteOf(1, 1, { Over });
    // Leaving the intensity out must mean 255. Even 254 would show: red would come out as (200 x
    // 254 + 10 x 1 + 127) / 255 = 199 instead of 200.
    BlitBlended(s, 5, 5);
    EXPECT_EQ(FrameAt(5, 5), Over);
}

TEST(OpaqueBlit, TransparentPixelsComeOutBlack)
{
    ClearFrame(Under);
    SpriteHandle s = SpriteOf(2, 1, { Over, 0 });
    BlitOpaque(s, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), Over);
    // The opaque blit writes black where the blended one would let the frame through; only the
    // pixel beyond the sprite keeps Under.
    EXPECT_EQ(FrameAt(1, 0), 0u);
    EXPECT_EQ(FrameAt(2, 0), Under);
}

TEST(ColourKey, AnotherKeyMakesItsColourTransparentAndBlackOpaque)
{
    constexpr Color Key = MakeColor(177, 181, 190);
    SpriteHandle s = SpriteOf(3, 1, { Key, 0, Over });
    // A sprite has one key at a time: setting this one also ends black's role as the transparent
    // colour.
    SetSpriteColorKey(s, Key);
    ClearFrame(Under);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), Under); // the key lets the frame through
    EXPECT_EQ(FrameAt(1, 0), 0u);    // black is an ordinary colour now
    EXPECT_EQ(FrameAt(2, 0), Over);
    // The opaque blit also follows the new key: the pixel in the key colour comes out black, not
    // in the key's own colour.
    BlitOpaque(s, 0, 1);
    EXPECT_EQ(FrameAt(0, 1), 0u);
    // Drawing keeps the key: a pixel drawn in it turns transparent.
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    // This overwrites the pixel that showed Over above, so the change to Under below can only come
    // from this drawing.
    PutPixel(2, 0, Key);
    EndDraw();
    ClearFrame(Under);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(2, 0), Under);
}

TEST(ColourKey, EndDrawReappliesTheKeyToRawWrites)
{
    SpriteHandle s = NewSprite(2, 1);
    ASSERT_TRUE(BeginDraw(SpriteTarget(s)));
    // Writing through the pointer bypasses PutPixel(), and it has to happen between BeginDraw()
    // and EndDraw(). The sprite is 2 x 1, so words 0 and 1 are its two pixels.
    auto* words = reinterpret_cast<uint32_t*>(PixelBuffer());
    words[0] = Over;        // alpha byte 0 as written
    words[1] = 0xff000000u; // black with alpha 255 as written
    // From here the colour decides what is transparent and the alpha written above does not count:
    // Over shows despite its alpha of 0, and black vanishes despite its 255.
    EndDraw();
    ClearFrame(Under);
    BlitBlended(s, 0, 0);
    EXPECT_EQ(FrameAt(0, 0), Over);
    EXPECT_EQ(FrameAt(1, 0), Under);
}

// ---- clipping ------------------------------------------------------------

struct ClipCase
{
    int X, Y;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << "at " << c.X << "," << c.Y; }

class ClippedBlit : public testing::TestWithParam<ClipCase>
{
};

TEST_P(ClippedBlit, OnlyTheVisiblePartIsDrawn)
{
    const ClipCase& c = GetParam();
    // The sprite is square, so a quarter turn about its centre fills the same 10 x 10 rectangle
    // and one inside test serves both angles.
    for (int angle : { 0, 90 }) {
        ClearFrame(Marker);
        SpriteHandle s = NumberedSprite(10, 10);
        SetSpriteAngle(s, angle, 0);
        BlitOpaque(s, c.X, c.Y);
        for (int y = 0; y < FrameH; y++) {
            for (int x = 0; x < FrameW; x++) {
                int dx = x - c.X, dy = y - c.Y;
                bool inside = dx >= 0 && dy >= 0 && dx < 10 && dy < 10;
                // Turned by 90 degrees, the top-left frame pixel shows column 0 of row 9, the
                // sprite's bottom-left corner.
                Color want = !inside ? Marker : angle == 0 ? ColourAt(dx, dy) : ColourAt(dy, 9 - dx);
                ASSERT_EQ(FrameAt(x, y), want) << x << "," << y << " at " << angle;
            }
        }
        ReleaseSprite(s);
    }
}

// At -5, -5 a 5 x 5 corner remains. At 640, -10 and 480 the sprite just touches the frame from
// outside, so clipping that is off by one would draw a stray row or column.
INSTANTIATE_TEST_SUITE_P(Edges, ClippedBlit,
    testing::Values(ClipCase { -5, -5 }, ClipCase { 635, 475 }, ClipCase { -3, 470 }, ClipCase { 630, -8 },
        ClipCase { 640, 0 }, ClipCase { -10, 0 }, ClipCase { 0, 480 }, ClipCase { 0, -10 }, ClipCase { -100000, 5 },
        ClipCase { 5, 100000 }));

TEST(ClippedBlit, LogoZoomOfElevenThousandPixelsDrawsItsVisiblePart)
{
    // The first frame of the logo fly-in: 187 x 49 at 11220 x 2940.
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(187, 49);
    SetSpriteScale(s, 11220, 2940);
    // Both factors are 60. Frame column 0 is display column 5383, so it shows source column 5383.5
    // / 60 = 89; row 0 shows source row 1354.5 / 60 = 22. The steps of 11 and 13 below are well
    // under 60, so no visible source pixel is skipped.
    BlitBlended(s, -5383, -1354);
    for (int y = 0; y < FrameH; y += 13)
        for (int x = 0; x < FrameW; x += 11)
            ASSERT_EQ(FrameAt(x, y), ColourAt(Sampled(x + 5383, 187, 11220), Sampled(y + 1354, 49, 2940)));
}

TEST(ClippedBlit, StaleAndNullHandlesDrawNothing)
{
    ClearFrame(Marker);
    SpriteHandle s = NumberedSprite(4, 4);
    ReleaseSprite(s);
    // All three blits get the released handle, followed by handle 0 and a number that no call in
    // this test returned. The area checked below contains the 4 x 4 spot where the sprite would
    // have appeared.
    BlitOpaque(s, 0, 0);
    BlitBlended(s, 0, 0, 200);
    BlitBlendedTint(s, 0, 0, 255, Over);
    BlitOpaque(0, 0, 0);
    BlitBlended(12345, 0, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(FrameAt(x, y), Marker);
}

} // namespace
