// Hostile headers: rates no real file has, pictures larger than any the show
// could hold, and source rates so low that one input sample spans more
// filter phases than the resampler keeps rows for. Each is refused before
// anything is allocated for it, or converted without reading past a table.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound/resample.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "tests/platform/hostile_util.h"
#include "tests/platform/png_util.h"
#include "tests/platform/vorbis_util.h"

namespace {

// ---- the resampler at rates below the filter table -------------------------------

class TinyRate : public testing::TestWithParam<int64_t>
{
};

// Whole-number up-sampling by more than the table's rows once read past it.
TEST_P(TinyRate, ConvertsALevelToTheSameLevel)
{
    const int64_t rate = GetParam(), frames = 100;
    std::vector<float> left(size_t(frames), 0.5f), right;
    std::vector<int16_t> out;
    ASSERT_TRUE(ConvertToOutput(left, right, rate, out));
    int64_t outFrames = (frames * 44100 + rate - 1) / rate;
    ASSERT_EQ(int64_t(out.size()), 2 * outFrames);
    // Far from both ends (the filter reaches 32 input samples) the level holds.
    for (int64_t k = outFrames * 4 / 10; k < outFrames * 6 / 10; k++)
        ASSERT_NEAR(out[size_t(2 * k)], 16384, 1) << "output frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Rates, TinyRate, testing::Values(1, 7, 10, 11));

// ---- sounds refused by their headers ---------------------------------------------

struct HostileSound
{
    const char* What;
    uint32_t Rate;
    size_t Frames; // 16-bit mono
};

void PrintTo(const HostileSound& h, std::ostream* os) { *os << h.What; }

class RefusedWave : public testing::TestWithParam<HostileSound>
{
};

TEST_P(RefusedWave, GivesTheNullHandle)
{
    const HostileSound& h = GetParam();
    std::vector<uint8_t> wave = MakeWave(h.Rate, 1, 16, Pcm16(std::vector<int16_t>(h.Frames, 1000)));
    EXPECT_EQ(SoundFromMemory(wave.data(), wave.size()), 0);
    EXPECT_EQ(SoundsHeld(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, RefusedWave,
    testing::Values(HostileSound { "46 bytes: one frame at 10 Hz", 10, 1 }, HostileSound { "one frame at 1 Hz", 1, 1 },
        HostileSound { "one frame at 7 Hz", 7, 1 }, HostileSound { "10 KB at 11 Hz would expand 4000 times", 11, 5000 },
        HostileSound { "just under telephone rate", 7999, 10 },
        HostileSound { "one frame at 999983 Hz would need a huge filter", 999983, 3 },
        HostileSound { "just over 192 kHz", 192001, 10 }));

TEST(AcceptedWave, BothEndsOfTheRateRangeConvertToTheirWholeLength)
{
    for (uint32_t rate : { 8000u, 192000u }) {
        std::vector<uint8_t> wave = MakeWave(rate, 1, 16, Pcm16(std::vector<int16_t>(1001, 1000)));
        SoundHandle s = SoundFromMemory(wave.data(), wave.size());
        ASSERT_NE(s, 0) << rate;
        EXPECT_EQ(SoundLengthFrames(s), (1001 * 44100 + rate - 1) / rate) << rate;
        ReleaseSound(s);
    }
}

// A sound longer than the limit is refused, one just inside it loads.
TEST(AcceptedWave, LengthLimitIsEightMinutes)
{
    std::vector<uint8_t> inside = MakeWave(8000, 1, 8, std::vector<uint8_t>(8000 * 480, 128));
    SoundHandle s = SoundFromMemory(inside.data(), inside.size());
    EXPECT_NE(s, 0);
    ReleaseSound(s);
    std::vector<uint8_t> over = MakeWave(8000, 1, 8, std::vector<uint8_t>(8000 * 480 + 1, 128));
    EXPECT_EQ(SoundFromMemory(over.data(), over.size()), 0);
}

// The music told it plays at another rate: the control at 32000 Hz shows
// the rewritten stream itself is sound, so only the rate decides.
TEST(HostileOgg, RatesOutsideTheRangeAndOverlongStreamsAreRefused)
{
    const EmbeddedFile& music = FindEmbeddedFile("Music.ogg");
    long rate = 0;
    int64_t frames = VorbisFrames(music, rate);
    ASSERT_GT(frames, 0);
    ASSERT_LT(frames, int64_t(rate) * 480);
    std::vector<uint8_t> control = OggWithRate(music.Data, music.Size, 32000);
    SoundHandle s = SoundFromMemory(control.data(), control.size());
    ASSERT_NE(s, 0);
    EXPECT_EQ(SoundLengthFrames(s), (frames * 44100 + 31999) / 32000);
    ReleaseSound(s);
    // At 8000 Hz the same samples would last longer than eight minutes.
    ASSERT_GT(frames, int64_t(8000) * 480);
    for (uint32_t hostile : { 1u, 10u, 7999u, 8000u, 192001u, 999983u }) {
        std::vector<uint8_t> bytes = OggWithRate(music.Data, music.Size, hostile);
        EXPECT_EQ(SoundFromMemory(bytes.data(), bytes.size()), 0) << hostile;
    }
    EXPECT_EQ(SoundsHeld(), 0);
}

TEST(HostileOgg, ShortSoundAtTinyRatesIsRefused)
{
    const EmbeddedFile& horror = FindEmbeddedFile("Horror.ogg");
    for (uint32_t hostile : { 1u, 7u, 10u }) {
        std::vector<uint8_t> bytes = OggWithRate(horror.Data, horror.Size, hostile);
        EXPECT_EQ(SoundFromMemory(bytes.data(), bytes.size()), 0) << hostile;
    }
}

// ---- pictures refused by their headers ---------------------------------------------

struct Claim
{
    uint32_t W, H;
    bool Whole; // a complete picture of that size, else a header with no data
};

void PrintTo(const Claim& c, std::ostream* os) { *os << c.W << " x " << c.H << (c.Whole ? "" : " claimed"); }

std::vector<uint8_t> PngOf(const Claim& c)
{
    if (!c.Whole)
        return PngClaiming(c.W, c.H);
    std::vector<uint8_t> rgb(size_t(c.W) * c.H * 3, 7);
    return EncodePng(c.W, c.H, PNG_FORMAT_RGB, rgb.data());
}

class RefusedPng : public testing::TestWithParam<Claim>
{
};

TEST_P(RefusedPng, GivesTheNullHandle)
{
    std::vector<uint8_t> png = PngOf(GetParam());
    EXPECT_EQ(SpriteFromPng(png.data(), png.size()), 0);
    EXPECT_EQ(SpritesHeld(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefusedPng,
    testing::Values(Claim { 16384, 16384, false }, Claim { 1000000, 268, false }, Claim { 268, 1000000, false },
        Claim { 4097, 1, true }, Claim { 1, 4097, true }, Claim { 2049, 2048, true }));

// The largest accepted pictures: 4096 a side, 2048 x 2048 pixels in all.
TEST(AcceptedPng, TheLargestPicturesLoadAtTheirSize)
{
    for (Claim c :
        { Claim { 4096, 1, true }, Claim { 1, 4096, true }, Claim { 2048, 2048, true }, Claim { 4096, 1024, true } }) {
        std::vector<uint8_t> png = PngOf(c);
        SpriteHandle s = SpriteFromPng(png.data(), png.size());
        ASSERT_NE(s, 0) << c.W << " x " << c.H;
        EXPECT_EQ(GetSpritePixelWidth(s), int(c.W));
        EXPECT_EQ(GetSpritePixelHeight(s), int(c.H));
        ReleaseSprite(s);
    }
}

} // namespace
