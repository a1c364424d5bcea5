// The picture catalogue as files (size, PNG kind, repeatable bytes) and the
// properties the scenes rely on in the grown pictures: the loading bar, the
// logo key colour and the seamless textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"

namespace {

const PictureEntry* FindPicture(const char* name)
{
    for (int i = 0; i < PictureCatalogueCount; i++)
        if (std::strcmp(PictureCatalogue[i].Name, name) == 0)
            return &PictureCatalogue[i];
    return nullptr;
}

Image Make(const char* name)
{
    const PictureEntry* e = FindPicture(name);
    EXPECT_NE(e, nullptr) << name;
    return e ? e->Make() : Image {};
}

uint32_t Rgb(const Image& im, int x, int y)
{
    const uint8_t* p = PixelAt(im, x, y);
    return p[0] | p[1] << 8 | p[2] << 16;
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

TEST(PictureCatalogue, HoldsTheFortyTwoFilesInLoadOrder)
{
    ASSERT_EQ(PictureCatalogueCount, 42);
    EXPECT_STREQ(PictureCatalogue[0].Name, "LoadingPicture");
    EXPECT_STREQ(PictureCatalogue[4].Name, "ChromeFontSheet");
    EXPECT_STREQ(PictureCatalogue[41].Name, "BloodCellFrame6");
}

// Every file: the IHDR holds exactly the catalogue's size, colour type and
// bit depth, the file decodes back to what was made, and a second run of the
// generator gives the same bytes.
class EveryPicture : public testing::TestWithParam<int>
{
};

TEST_P(EveryPicture, IsAPngOfItsExactKindAndRepeatable)
{
    const PictureEntry& e = PictureCatalogue[GetParam()];
    SCOPED_TRACE(e.Name);
    Image im = e.Make();
    ASSERT_EQ(im.W, e.W);
    ASSERT_EQ(im.H, e.H);
    std::vector<uint8_t> png = EncodePng(im, e.Kind);
    ASSERT_GE(png.size(), 33u);
    static const uint8_t signature[8] = { 137, 80, 78, 71, 13, 10, 26, 10 };
    ASSERT_EQ(std::memcmp(png.data(), signature, 8), 0);
    EXPECT_EQ(Be32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(Be32(png, 16), uint32_t(e.W));
    EXPECT_EQ(Be32(png, 20), uint32_t(e.H));
    int depth = png[24], colourType = png[25];
    switch (e.Kind) {
    case PngKind::Rgb:
        EXPECT_EQ(colourType, 2);
        EXPECT_EQ(depth, 8);
        break;
    case PngKind::Rgba:
        EXPECT_EQ(colourType, 6);
        EXPECT_EQ(depth, 8);
        break;
    case PngKind::Palette4:
        EXPECT_EQ(colourType, 3);
        EXPECT_EQ(depth, 4);
        break;
    }
    Image back;
    ASSERT_TRUE(DecodePng(png, back));
    ASSERT_EQ(back.W, e.W);
    ASSERT_EQ(back.H, e.H);
    for (int y = 0; y < e.H; y++)
        for (int x = 0; x < e.W; x++)
            ASSERT_EQ(Rgb(back, x, y), Rgb(im, x, y)) << "at " << x << "," << y;
    EXPECT_EQ(EncodePng(e.Make(), e.Kind), png) << "a second run gives other bytes";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryPicture, testing::Range(0, 42),
    [](const testing::TestParamInfo<int>& info) { return std::string(PictureCatalogue[info.param].Name); });

TEST(LoadingPicture, BarIsBlackInsideAWhiteFrameExactlyTwoPixelsWide)
{
    Image im = Make("LoadingPicture");
    ASSERT_EQ(im.W, 320);
    const uint32_t white = 0xFFFFFF;
    for (int y = 114; y <= 141; y++)
        for (int x = 45; x <= 278; x++) {
            bool inside = x >= 51 && x <= 272 && y >= 120 && y <= 135;
            bool frame = !inside && x >= 49 && x <= 274 && y >= 118 && y <= 137;
            uint32_t c = Rgb(im, x, y);
            if (inside)
                ASSERT_EQ(c, 0u) << x << "," << y;
            else if (frame)
                ASSERT_EQ(c, white) << x << "," << y;
            else
                ASSERT_NE(c, white) << "frame wider than two pixels at " << x << "," << y;
        }
}

TEST(LoadingPicture, IsOpaqueEverywhereButTheBar)
{
    // Black is the key: a black pixel outside the bar would show through.
    Image im = Make("LoadingPicture");
    int black = 0;
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++)
            if (!(x >= 51 && x <= 272 && y >= 120 && y <= 135))
                black += Rgb(im, x, y) == 0;
    EXPECT_EQ(black, 0);
}

// The key colour (177, 181, 190) must mark only real background: every
// region of key pixels reaches the picture's edge or is a sizeable area (a
// letter's counter), never a stray letter pixel that happens to match.
TEST(LogoWords, OnlyTheBackgroundHasTheKeyColour)
{
    const uint32_t key = 177 | 181 << 8 | 190 << 16;
    for (const char* name : { "LogoWordA", "LogoWordB" }) {
        SCOPED_TRACE(name);
        Image im = Make(name);
        int n = im.W * im.H, keyCount = 0;
        std::vector<int> region(n, -1);
        for (int start = 0; start < n; start++) {
            if (region[start] >= 0 || Rgb(im, start % im.W, start / im.W) != key)
                continue;
            std::vector<int> stack { start };
            region[start] = start;
            int size = 0;
            bool border = false;
            while (!stack.empty()) {
                int p = stack.back();
                stack.pop_back();
                size++;
                int px = p % im.W, py = p / im.W;
                border = border || px == 0 || py == 0 || px == im.W - 1 || py == im.H - 1;
                const int dx[4] = { 1, -1, 0, 0 }, dy[4] = { 0, 0, 1, -1 };
                for (int k = 0; k < 4; k++) {
                    int qx = px + dx[k], qy = py + dy[k];
                    if (qx < 0 || qy < 0 || qx >= im.W || qy >= im.H)
                        continue;
                    int q = qy * im.W + qx;
                    if (region[q] < 0 && Rgb(im, qx, qy) == key) {
                        region[q] = start;
                        stack.push_back(q);
                    }
                }
            }
            keyCount += size;
            EXPECT_TRUE(border || size >= 12) << "small patch of key colour at " << start % im.W << "," << start / im.W;
        }
        // The word is there: letters cover a good part of the picture, the
        // key the rest, and the corners are background.
        EXPECT_GT(n - keyCount, n / 4);
        EXPECT_GT(keyCount, n / 5);
        EXPECT_EQ(Rgb(im, 0, 0), key);
        EXPECT_EQ(Rgb(im, im.W - 1, im.H - 1), key);
    }
}

namespace {

// Brightness (sum of the channels) averaged over 8 pixels along each line
// (rows, or columns when `columns`): the ordered dither pattern, 8 pixels
// wide, averages out. Nothing is mixed across lines, so a seam stays sharp.
std::vector<double> Blurred(const Image& im, bool columns)
{
    std::vector<double> out(size_t(im.W) * im.H);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            double sum = 0;
            for (int k = 0; k < 8; k++) {
                const uint8_t* p = columns ? PixelAt(im, x, (y + k) % im.H) : PixelAt(im, (x + k) % im.W, y);
                sum += p[0] + p[1] + p[2];
            }
            out[size_t(y) * im.W + x] = sum / 8;
        }
    return out;
}

// Mean absolute difference between line a and line b (rows, or columns when
// `columns`) of the blurred picture.
double LineDifference(const Image& im, const std::vector<double>& v, int a, int b, bool columns)
{
    int n = columns ? im.H : im.W;
    double sum = 0;
    for (int i = 0; i < n; i++)
        sum += columns ? std::fabs(v[size_t(i) * im.W + a] - v[size_t(i) * im.W + b])
                       : std::fabs(v[size_t(a) * im.W + i] - v[size_t(b) * im.W + i]);
    return sum / n;
}

// The step across the wrap (last line to first) over the mean step between
// neighbouring lines inside the picture: a seam makes it several times 1.
double SeamRatio(const Image& im, bool columns)
{
    std::vector<double> v = Blurred(im, columns);
    int n = columns ? im.W : im.H;
    double inner = 0;
    for (int i = 0; i + 1 < n; i++)
        inner += LineDifference(im, v, i, i + 1, columns);
    inner /= n - 1;
    EXPECT_GT(inner, 0.5) << "flat picture";
    return LineDifference(im, v, n - 1, 0, columns) / inner;
}

Image Crop(const Image& im, int w, int h)
{
    Image out = MakeImage(w, h);
    for (int y = 0; y < h; y++)
        std::memcpy(PixelAt(out, 0, y), PixelAt(im, 0, y), size_t(w) * 4);
    return out;
}

} // namespace

TEST(Textures, FleshTilesInBothDirections)
{
    Image im = Make("FleshTexture");
    EXPECT_LT(SeamRatio(im, false), 2.0);
    EXPECT_LT(SeamRatio(im, true), 2.0);
    // The measure does see a seam: cut away part of the texture and it no
    // longer wraps.
    Image cut = Crop(im, 200, 200);
    EXPECT_GT(SeamRatio(cut, false), 2.0);
    EXPECT_GT(SeamRatio(cut, true), 2.0);
}

TEST(Textures, NoiseTilesVerticallyAndIsOpaqueGreyOverMostOfTheRange)
{
    Image im = Make("NoiseTexture");
    EXPECT_LT(SeamRatio(im, false), 2.0);
    EXPECT_GT(SeamRatio(Crop(im, 300, 230), false), 2.0);
    int lo = 255, hi = 0;
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            const uint8_t* p = PixelAt(im, x, y);
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[0], p[2]);
            ASSERT_EQ(p[3], 255);
            lo = std::min(lo, int(p[0]));
            hi = std::max(hi, int(p[0]));
        }
    EXPECT_LE(lo, 16);
    EXPECT_GE(hi, 240);
}

// The sprites keyed on black: a black background round the subject, and the
// subject itself of some size. The blood cells fill their frames: the cell
// reaches within two pixels of every edge.
TEST(Sprites, SubjectOnBlackAndBloodCellsFillTheirFrames)
{
    for (const char* name : { "BloodyHand", "BloodCellFrame0", "BloodCellFrame1", "BloodCellFrame2", "BloodCellFrame3",
             "BloodCellFrame4", "BloodCellFrame5", "BloodCellFrame6" }) {
        SCOPED_TRACE(name);
        Image im = Make(name);
        EXPECT_EQ(Rgb(im, 0, 0), 0u);
        EXPECT_EQ(Rgb(im, im.W - 1, 0), 0u);
        int ink = 0, minX = im.W, maxX = -1, minY = im.H, maxY = -1;
        for (int y = 0; y < im.H; y++)
            for (int x = 0; x < im.W; x++)
                if (Rgb(im, x, y) != 0) {
                    ink++;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        EXPECT_GT(ink, im.W * im.H / 5);
        if (std::strncmp(name, "BloodCellFrame", 14) == 0) {
            EXPECT_LE(minX, 2);
            EXPECT_LE(minY, 2);
            EXPECT_GE(maxX, im.W - 3);
            EXPECT_GE(maxY, im.H - 3);
        }
    }
}
