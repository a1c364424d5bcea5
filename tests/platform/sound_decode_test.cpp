// SoundFromMemory: exact WAVE conversion, resampling to 44100 Hz without
// losing the tail, Ogg Vorbis from the catalogue, and every kind of damaged
// or lying file giving the null handle.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/headless.h"
#include "platform/sound.h"
#include "shell/assets.h"
#include "tests/platform/vorbis_util.h"
#include "tests/platform/wave_util.h"

namespace {

// Plays s from its start and returns its whole output, interleaved.
std::vector<int16_t> Render(SoundHandle s)
{
    // Capture is switched on before anything is mixed, because the result is read back from
    // HeadlessAudio afterwards.
    HeadlessKeepAudio(true);
    EXPECT_TRUE(StartAudio());
    // The captured buffer may already hold earlier output, so its size here marks where this sound
    // begins. It counts samples, two per frame.
    size_t from = HeadlessAudio().size();
    StartSound(s);
    // Mixing exactly the sound's own length gives two samples per frame, which is why callers can
    // index out[2 * i] for left and out[2 * i + 1] for right once they have checked the length.
    HeadlessMixFrames(int(SoundLengthFrames(s)));
    return std::vector<int16_t>(HeadlessAudio().begin() + long(from), HeadlessAudio().end());
}

TEST(WaveDecode, SixteenBitStereoAt44100IsCopiedExactly)
{
    // The values include both 16-bit extremes, and left and right differ in every frame, so
    // clipping, scaling or swapped channels would show.
    std::vector<int16_t> left = { 0, 1, -1, 32767, -32768, 1234 }, right = { 5, -6, 7, -8, 9, -10 };
    std::vector<uint8_t> wave = StereoWave(left, right);
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    ASSERT_NE(s, 0);
    ASSERT_EQ(SoundLengthFrames(s), 6);
    std::vector<int16_t> out = Render(s);
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(out[2 * i], left[i]);
        EXPECT_EQ(out[2 * i + 1], right[i]);
    }
}

TEST(WaveDecode, EightBitMonoIsCentredScaledAndDuplicated)
{
    std::vector<uint8_t> wave = MakeWave(44100, 1, 8, { 128, 0, 255, 129, 64 });
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    ASSERT_EQ(SoundLengthFrames(s), 5);
    std::vector<int16_t> out = Render(s);
    // Eight-bit samples are unsigned around 128, so each becomes (v - 128) x 256: 0 gives -32768,
    // 255 gives 127 x 256 = 32512, and 64 gives -64 x 256 = -16384.
    const int16_t want[] = { 0, -32768, 32512, 256, -16384 };
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(out[2 * i], want[i]);
        EXPECT_EQ(out[2 * i + 1], want[i]);
    }
}

TEST(WaveDecode, MoreThanTwoChannelsKeepTheFirstTwo)
{
    // Eight samples over four channels make two frames; 300 and 400 are dropped from the first,
    // not mixed into the pair that is kept.
    std::vector<uint8_t> wave = MakeWave(44100, 4, 16, Pcm16({ 100, 200, 300, 400, -100, -200, -300, -400 }));
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    ASSERT_EQ(SoundLengthFrames(s), 2);
    std::vector<int16_t> out = Render(s);
    EXPECT_EQ(out, (std::vector<int16_t> { 100, 200, -100, -200 }));
}

TEST(WaveDecode, EmptyDataIsASoundOfNoLength)
{
    std::vector<uint8_t> wave = MakeWave(44100, 2, 16, {});
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    // A valid file without samples still gets a real handle; 0 is kept for files that fail to
    // decode.
    EXPECT_NE(s, 0);
    EXPECT_EQ(SoundLengthFrames(s), 0);
    StartSound(s); // harmless
}

TEST(WaveDecode, AnOddFmtChunkIsFollowedByItsPadByte)
{
    std::vector<uint8_t> wave = MakeWave(44100, 1, 16, Pcm16({ 7, 8 }));
    wave[16] = 17;                            // fmt size 17 ...
    wave.insert(wave.begin() + 36, { 0, 0 }); // ... one extra byte and the pad
    // The RIFF size counts everything after its first 8 bytes, so it has to be worked out after
    // the insertion: 44 header bytes, 4 of samples and 2 inserted make 50, giving 42.
    uint32_t riff = uint32_t(wave.size() - 8);
    std::memcpy(&wave[4], &riff, 4);
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    ASSERT_NE(s, 0);
    EXPECT_EQ(SoundLengthFrames(s), 2);
}

// ---- resampling ------------------------------------------------------------

struct RateCase
{
    uint32_t Rate;
    int Frames;
    // For example, 24001 frames at 48000 Hz come to 22050.9 and so 22051, while 11001 frames at
    // 22050 Hz double exactly to 22002.
    int64_t OutFrames; // the whole source: ceil(frames x 44100 / rate)
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.Frames << " frames at " << c.Rate << " Hz"; }

class Resampling : public testing::TestWithParam<RateCase>
{
};

TEST_P(Resampling, KeepsTheWholeLengthAndReproducesASineTone)
{
    const RateCase& c = GetParam();
    // A 1 kHz tone at half scale in both channels, right inverted.
    std::vector<int16_t> samples;
    for (int i = 0; i < c.Frames; i++) {
        double v = 16384.0 * std::sin(2 * M_PI * 1000.0 * i / c.Rate);
        samples.push_back(int16_t(std::lrint(v)));
        samples.push_back(int16_t(-std::lrint(v)));
    }
    std::vector<uint8_t> wave = MakeWave(c.Rate, 2, 16, Pcm16(samples));
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    ASSERT_NE(s, 0);
    ASSERT_EQ(SoundLengthFrames(s), c.OutFrames);
    std::vector<int16_t> out = Render(s);
    // Away from the two ends the output is the same tone at 44100 Hz.
    double worst = 0;
    // Frames near the ends are left out because a resampling filter there reaches beyond the
    // source. With 22050 output frames the comparison covers 2205 to 19844.
    for (int64_t k = c.OutFrames / 10; k < c.OutFrames * 9 / 10; k++) {
        double ideal = 16384.0 * std::sin(2 * M_PI * 1000.0 * double(k) / 44100.0);
        worst = std::max(worst, std::fabs(out[size_t(2 * k)] - ideal));
        // The right channel went in as the negated left, so this catches mixed or swapped
        // channels; one level of difference is allowed.
        ASSERT_NEAR(out[size_t(2 * k + 1)], -out[size_t(2 * k)], 1);
    }
    EXPECT_LT(worst, 8.0) << "largest error in samples"; // below -66 dB of the tone
    // The last tenth still carries the tone: nothing was cut off.
    double tailPeak = 0;
    // A 1 kHz tone repeats about every 44 frames, so even the shortest case, 20000 frames, has
    // dozens of peaks in this stretch. A silent or faded tail would stay under the 16000 limit,
    // just below the tone's 16384.
    for (int64_t k = c.OutFrames * 9 / 10; k < c.OutFrames - 30; k++)
        tailPeak = std::max(tailPeak, std::fabs(double(out[size_t(2 * k)])));
    EXPECT_GT(tailPeak, 16000);
}

INSTANTIATE_TEST_SUITE_P(Rates, Resampling,
    testing::Values(RateCase { 22050, 11025, 22050 }, RateCase { 22050, 11001, 22002 }, RateCase { 11025, 5000, 20000 },
        RateCase { 48000, 24001, 22051 }, RateCase { 8000, 4001, 22056 }, RateCase { 32000, 16000, 22050 },
        RateCase { 44101, 22000, 22000 }, RateCase { 96000, 48000, 22050 }));

TEST(Resampling, ConstantLevelStaysExactInTheMiddle)
{
    std::vector<int16_t> samples(4000, 10000);
    std::vector<uint8_t> wave = MakeWave(22050, 1, 16, Pcm16(samples));
    SoundHandle s = SoundFromMemory(wave.data(), wave.size());
    ASSERT_EQ(SoundLengthFrames(s), 8000);
    std::vector<int16_t> out = Render(s);
    // The first and last 200 frames are skipped, since the level meets the sound's edges there.
    for (size_t k = 200; k < 7800; k++)
        ASSERT_NEAR(out[2 * k], 10000, 1) << k;
}

// ---- Ogg Vorbis ----------------------------------------------------------------

TEST(VorbisDecode, CatalogueSoundsDecodeToTheirWholeLength)
{
    for (const char* name : { "TurnOffTV.ogg", "Horror.ogg", "Music.ogg" }) {
        const EmbeddedFile& f = FindEmbeddedFile(name);
        ASSERT_NE(f.Data, nullptr) << name;
        long rate = 0;
        int64_t frames = VorbisFrames(f, rate);
        ASSERT_GT(frames, 0) << name;
        SoundHandle s = SoundFromMemory(f.Data, f.Size);
        ASSERT_NE(s, 0) << name;
        // Adding rate - 1 before the integer division rounds up, the same rule as
        // RateCase::OutFrames, so a final partial frame still counts.
        EXPECT_EQ(SoundLengthFrames(s), (frames * 44100 + rate - 1) / rate) << name;
        ReleaseSound(s);
    }
}

TEST(VorbisDecode, CutStreamsDecodeWhatIsThereOrNothing)
{
    const EmbeddedFile& f = FindEmbeddedFile("Horror.ogg");
    ASSERT_NE(f.Data, nullptr);
    SoundHandle whole = SoundFromMemory(f.Data, f.Size);
    for (size_t cut : { size_t(1), size_t(27), size_t(100), f.Size / 3, f.Size / 2, f.Size - 1 }) {
        SoundHandle s = SoundFromMemory(f.Data, cut);
        // A cut stream may give a shorter sound or the null handle, and the length is asked for in
        // both cases; it must never exceed that of the whole file.
        EXPECT_LE(SoundLengthFrames(s), SoundLengthFrames(whole)) << cut;
    }
    EXPECT_EQ(SoundFromMemory(f.Data, 100), 0); // not even the headers
}

// ---- damaged and lying files -----------------------------------------------------

std::vector<uint8_t> GoodWave() { return MakeWave(22050, 2, 16, Pcm16(std::vector<int16_t>(40, 1000))); }

// Overwrites the low `bytes` bytes of v at offset `at`, lowest first as WAVE stores them: 1000 in
// four bytes becomes e8 03 00 00. The vector is not grown, so the field must already lie inside
// it.
void SetLe(std::vector<uint8_t>& w, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        w[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct Damage
{
    const char* What;
    void (*Apply)(std::vector<uint8_t>&);
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.What; }

class DamagedWave : public testing::TestWithParam<Damage>
{
};

TEST_P(DamagedWave, GivesTheNullHandle)
{
    // Each case damages a fresh copy of a file that loads: 44 header bytes and 80 of data, which
    // is 20 stereo frames.
    std::vector<uint8_t> wave = GoodWave();
    GetParam().Apply(wave);
    EXPECT_EQ(SoundFromMemory(wave.data(), wave.size()), 0) << GetParam().What;
}

// Offsets follow the 44-byte header: RIFF size at 4, fmt size at 16, format at 20, channels at 22,
// rate at 24, byte rate at 28, block align at 32, bits at 34, data tag at 36 and data size at 40.
// The correct RIFF size is 116, so writing the full 124 claims 8 bytes too many; 78 data bytes are
// 19.5 frames of 4.
INSTANTIATE_TEST_SUITE_P(Headers, DamagedWave,
    testing::Values(
        Damage { "riff size beyond the buffer", [](std::vector<uint8_t>& w) { SetLe(w, 4, uint32_t(w.size()), 4); } },
        Damage { "riff size enormous", [](std::vector<uint8_t>& w) { SetLe(w, 4, 0xffffffffu, 4); } },
        Damage { "riff size too small", [](std::vector<uint8_t>& w) { SetLe(w, 4, 20, 4); } },
        Damage { "not WAVE", [](std::vector<uint8_t>& w) { w[8] = 'A'; } },
        Damage { "no fmt chunk", [](std::vector<uint8_t>& w) { w[12] = 'x'; } },
        Damage { "fmt too short", [](std::vector<uint8_t>& w) { SetLe(w, 16, 14, 4); } },
        Damage { "fmt size enormous", [](std::vector<uint8_t>& w) { SetLe(w, 16, 0xfffffff0u, 4); } },
        Damage { "fmt runs into data", [](std::vector<uint8_t>& w) { SetLe(w, 16, 18, 4); } },
        Damage { "float format", [](std::vector<uint8_t>& w) { SetLe(w, 20, 3, 2); } },
        Damage { "no channels", [](std::vector<uint8_t>& w) { SetLe(w, 22, 0, 2); } },
        Damage { "rate 0",
            [](std::vector<uint8_t>& w) {
                // The byte rate is zeroed as well, so it still equals rate x block align and the
                // zero rate itself has to be refused.
                SetLe(w, 24, 0, 4);
                SetLe(w, 28, 0, 4);
            } },
        Damage { "rate beyond any converter",
            [](std::vector<uint8_t>& w) {
                // The byte rate agrees again, 4000000 x 4 = 16000000, leaving the rate as the
                // reason to refuse.
                SetLe(w, 24, 4000000, 4);
                SetLe(w, 28, 16000000, 4);
            } },
        Damage { "byte rate lies", [](std::vector<uint8_t>& w) { SetLe(w, 28, 1234, 4); } },
        Damage { "block align lies", [](std::vector<uint8_t>& w) { SetLe(w, 32, 3, 2); } },
        Damage { "24-bit samples",
            [](std::vector<uint8_t>& w) {
                // Block align and byte rate are rewritten to match the new width, 2 x 3 = 6 and
                // 22050 x 6, so the header fields agree with one another.
                SetLe(w, 34, 24, 2);
                SetLe(w, 32, 6, 2);
                SetLe(w, 28, 22050 * 6, 4);
            } },
        Damage { "12-bit samples", [](std::vector<uint8_t>& w) { SetLe(w, 34, 12, 2); } },
        Damage { "another chunk before data", [](std::vector<uint8_t>& w) { std::memcpy(&w[36], "LIST", 4); } },
        Damage { "data size beyond the riff", [](std::vector<uint8_t>& w) { SetLe(w, 40, 1000, 4); } },
        Damage { "data size enormous", [](std::vector<uint8_t>& w) { SetLe(w, 40, 0xfffffffcu, 4); } },
        Damage { "half a frame of data", [](std::vector<uint8_t>& w) { SetLe(w, 40, 78, 4); } }));

TEST(DamagedWaveFile, EveryTruncationGivesTheNullHandle)
{
    std::vector<uint8_t> wave = GoodWave();
    // Cuts on a frame boundary must fail too: at 120 bytes 19 whole frames remain, but the header
    // still promises all 20.
    for (size_t cut = 0; cut < wave.size(); cut++) {
        // A copy of exactly `cut` bytes, so any over-read is past the end.
        std::vector<uint8_t> part(wave.begin(), wave.begin() + long(cut));
        EXPECT_EQ(SoundFromMemory(part.data(), part.size()), 0) << "cut at " << cut;
    }
    // The uncut file loads, so the refusals above come from the cutting.
    EXPECT_NE(SoundFromMemory(wave.data(), wave.size()), 0);
}

TEST(DamagedWaveFile, GarbageBytesGiveTheNullHandle)
{
    // A fixed seed makes the same bytes on every run, and the state carries on from one length to
    // the next.
    uint32_t state = 777;
    for (size_t length : { 1, 3, 4, 12, 44, 100, 1000, 5000, 60000 }) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes) {
            state = state * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            b = uint8_t(state >> 24);
        }
        EXPECT_EQ(SoundFromMemory(bytes.data(), bytes.size()), 0) << length;
        // Lengths 1 and 3 have no room for a four-byte tag.
        if (length >= 4) {
            std::memcpy(bytes.data(), "OggS", 4); // a page start and nothing sensible after
            EXPECT_EQ(SoundFromMemory(bytes.data(), bytes.size()), 0) << length;
            std::memcpy(bytes.data(), "RIFF", 4);
            EXPECT_EQ(SoundFromMemory(bytes.data(), bytes.size()), 0) << length;
        }
    }
    EXPECT_EQ(SoundFromMemory(nullptr, 10), 0);
    // A valid pointer, so that only the zero size is being tried.
    const uint8_t one = 0;
    EXPECT_EQ(SoundFromMemory(&one, 0), 0);
}

} // namespace
