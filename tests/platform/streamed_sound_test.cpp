// A sound converted while it plays gives the very bits a conversion at load
// gives: for any run of output frames, from any position, and for the music
// as the show plays it (decoded in two halves, converted chunk by chunk).
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <random>

#include "platform/device_headless.h"
#include "platform/resample.h"
#include "platform/sound.h"
#include "shell/assets.h"

namespace {

struct Source
{
    int64_t Rate;
    int Frames;
    bool Mono;
};

// Noise, so every tap of the filter matters; the same each run.
std::vector<float> Noise(int frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(frames));
    for (float& x : v)
        x = level(random);
    return v;
}

class StreamedRange : public testing::TestWithParam<Source> {};

TEST_P(StreamedRange, AnyRunEqualsTheConversionAtLoad)
{
    const Source c = GetParam();
    std::vector<float> left = Noise(c.Frames, 1), right = c.Mono ? std::vector<float>() : Noise(c.Frames, 2);
    std::vector<float> l2 = left, r2 = right;
    std::vector<int16_t> whole;
    ASSERT_TRUE(ConvertToOutput(l2, r2, c.Rate, whole));
    auto source = MakeResampleSource(left, right, c.Rate);
    ASSERT_NE(source, nullptr);
    int64_t frames = ResampledFrames(*source);
    ASSERT_EQ(size_t(frames) * 2, whole.size());
    // Runs of awkward lengths from awkward places, as skips and buffers make them.
    for (int64_t run : {int64_t(1), int64_t(3), int64_t(37), int64_t(512), int64_t(735), int64_t(2000)}) {
        std::vector<int16_t> played(size_t(frames) * 2, 0);
        for (int64_t first = 0; first < frames; first += run)
            ResampleRange(*source, first, std::min(run, frames - first), played.data() + 2 * first);
        ASSERT_EQ(played, whole) << "runs of " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamedRange,
                         testing::Values(Source{22050, 5000, false}, Source{22050, 1, true}, Source{11025, 777, true},
                                         Source{14700, 3001, false}, Source{8820, 64, false}));

TEST(StreamedRange, OnlyWholeNumberUpsamplingIsStreamed)
{
    for (int64_t rate : {int64_t(44100), int64_t(48000), int64_t(32000), int64_t(0), int64_t(88200)}) {
        std::vector<float> left(100, 0.5f), right;
        EXPECT_EQ(MakeResampleSource(left, right, rate), nullptr) << rate;
        EXPECT_EQ(left.size(), 100u) << "the channel stays with the caller";
    }
}

// One pass of libvorbisfile over the whole music, then the conversion at
// load: what the show played before it streamed.
std::vector<int16_t> MusicInOnePass()
{
    const EmbeddedFile& f = FindEmbeddedFile("Music.ogg");
    FILE* in = fmemopen(const_cast<uint8_t*>(f.Data), f.Size, "rb");
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (!in || ov_open_callbacks(in, &vf, nullptr, 0, OV_CALLBACKS_NOCLOSE) != 0)
        return out;
    long rate = ov_info(&vf, -1)->rate;
    std::vector<float> left, right;
    float** pcm;
    int link;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &link)) != 0) {
        if (n < 0)
            continue;
        left.insert(left.end(), pcm[0], pcm[0] + n);
        right.insert(right.end(), pcm[1], pcm[1] + n);
    }
    ov_clear(&vf);
    std::fclose(in);
    ConvertToOutput(left, right, rate, out);
    return out;
}

TEST(StreamedMusic, PlaysTheBitsOfOnePassFromTheStartAndAfterEachSkip)
{
    std::vector<int16_t> expected = MusicInOnePass();
    ASSERT_GT(expected.size(), size_t(44100) * 2 * 60);
    const EmbeddedFile& f = FindEmbeddedFile("Music.ogg");
    HeadlessKeepAudio(true);
    ASSERT_TRUE(StartAudio());
    SoundHandle music = SoundFromMemory(f.Data, f.Size);
    ASSERT_EQ(size_t(SoundLengthFrames(music)) * 2, expected.size());
    // All of it from the start, then across the halves' join and from skip positions.
    for (int64_t ms : {int64_t(-1), int64_t(12250), int64_t(99700), int64_t(99750), int64_t(150001), int64_t(199400)}) {
        StartSound(music); // the whole run leaves it finished
        if (ms >= 0)
            SetSoundPosition(music, ms, 1);
        size_t from = HeadlessAudio().size();
        HeadlessMixFrames(ms < 0 ? int(expected.size() / 2) : 3000);
        size_t at = size_t(ms < 0 ? 0 : ms * 44100 / 1000) * 2;
        size_t n = std::min(HeadlessAudio().size() - from, expected.size() - at);
        for (size_t k = 0; k < n; ++k) if (HeadlessAudio()[from + k] != expected[at + k]) { fprintf(stderr, "first diff at %zu of %zu: %d vs %d\n", k, n, HeadlessAudio()[from + k], expected[at + k]); break; }
        ASSERT_TRUE(std::equal(HeadlessAudio().begin() + long(from), HeadlessAudio().begin() + long(from + n),
                               expected.begin() + long(at)))
            << "at " << ms << " ms";
    }
    ReleaseSound(music);
}

} // namespace
