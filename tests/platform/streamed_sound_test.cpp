// A sound converted while it plays gives the very bits a conversion at load
// gives: for any run of output frames, from any position, and for the music
// as the show plays it (decoded a window ahead, skips included); a stream
// that claims more than it holds ends where it ends.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/device/headless.h"
#include "platform/sound/resample.h"
#include "platform/sound/vorbis_stream.h"
#include "platform/sound.h"
#include "shell/assets.h"
#include "tests/vorbis_reference.h"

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

class StreamedRange : public testing::TestWithParam<Source>
{
};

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
    for (int64_t run : { int64_t(1), int64_t(3), int64_t(37), int64_t(512), int64_t(735), int64_t(2000) }) {
        std::vector<int16_t> played(size_t(frames) * 2, 0);
        for (int64_t first = 0; first < frames; first += run)
            ResampleRange(*source, first, std::min(run, frames - first), played.data() + 2 * first);
        ASSERT_EQ(played, whole) << "runs of " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamedRange,
    testing::Values(Source { 22050, 5000, false }, Source { 22050, 1, true }, Source { 11025, 777, true },
        Source { 14700, 3001, false }, Source { 8820, 64, false }));

TEST(StreamedRange, OnlyWholeNumberUpsamplingIsStreamed)
{
    for (int64_t rate : { int64_t(44100), int64_t(48000), int64_t(32000), int64_t(0), int64_t(88200) }) {
        std::vector<float> left(100, 0.5f), right;
        EXPECT_EQ(MakeResampleSource(left, right, rate), nullptr) << rate;
        EXPECT_EQ(left.size(), 100u) << "the channel stays with the caller";
    }
}

// The reference decode, then the conversion at load: what a sound decoded
// whole plays.
std::vector<int16_t> OnePass(const uint8_t* data, size_t size)
{
    ReferenceVorbis ref = DecodeReferenceVorbis(data, size);
    std::vector<int16_t> out;
    ConvertToOutput(ref.Left, ref.Channels >= 2 ? ref.Right : ref.Left, ref.Rate, out);
    return out;
}

// Plays s from `ms` (from its start when ms < 0) for `frames` and returns
// what the mixer gave.
std::vector<int16_t> Play(SoundHandle s, int64_t ms, int frames)
{
    StartSound(s);
    if (ms >= 0)
        SetSoundPosition(s, ms, 1);
    size_t from = HeadlessAudio().size();
    HeadlessMixFrames(frames);
    return std::vector<int16_t>(HeadlessAudio().begin() + long(from), HeadlessAudio().end());
}

// The reference's frames from output frame `at` on, zeros past its end.
std::vector<int16_t> Expected(const std::vector<int16_t>& whole, int64_t at, int frames)
{
    std::vector<int16_t> out(size_t(2 * frames), 0);
    for (int64_t i = 0; i < frames && 2 * (at + i) + 1 < int64_t(whole.size()); ++i) {
        out[size_t(2 * i)] = whole[size_t(2 * (at + i))];
        out[size_t(2 * i + 1)] = whole[size_t(2 * (at + i) + 1)];
    }
    return out;
}

struct Read
{
    const char* What;
    int64_t Ms; // where the read starts, -1 from the beginning
    int Frames; // output frames read
};

// Reads in one sequence, each from where the one before left the decoder:
// the decoded window is 65536 source frames (2.97 s) and moves on as the
// sound plays.
const Read Reads[] = {
    { "the whole music from its start", -1, 0 },
    { "a skip forward", 12250, 3000 },
    { "straddling the window's wrap", 2960, 4000 },
    { "far forward", 150001, 3000 },
    { "backwards, within the window", 149000, 3000 },
    { "backwards, far", 99700, 3000 },
    { "just after, as the show skips twice", 99750, 3000 },
    { "across the end", 199400, 10000 },
    { "past the end", 250000, 3000 },
    { "after that, from the start again", 0, 3000 },
};

TEST(StreamedMusic, EveryReadPlaysTheBitsOfOnePass)
{
    const EmbeddedFile& f = FindEmbeddedFile("Music.ogg");
    std::vector<int16_t> whole = OnePass(f.Data, f.Size);
    ASSERT_GT(whole.size(), size_t(44100) * 2 * 60);
    HeadlessKeepAudio(true);
    ASSERT_TRUE(StartAudio());
    SoundHandle music = SoundFromMemory(f.Data, f.Size);
    ASSERT_EQ(size_t(SoundLengthFrames(music)) * 2, whole.size());
    for (const Read& r : Reads) {
        int frames = r.Frames ? r.Frames : int(whole.size() / 2);
        int64_t at = r.Ms < 0 ? 0 : r.Ms * 44100 / 1000;
        ASSERT_EQ(Play(music, r.Ms, frames), Expected(whole, at, frames)) << r.What;
    }
    ReleaseSound(music);
}

// A 16 KB head of the music whose last page claims 1,048,676 frames: far
// more than it holds, and enough to be decoded while it plays.
std::vector<uint8_t> LyingStream()
{
    // Beside this file (a path from the build folder, where ctest runs the tests).
    std::string here = __FILE__;
    std::string path = here.substr(0, here.rfind('/')) + "/../fuzz/fixtures/ogg/music-head-claims-1048676-frames.ogg";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(StreamedLyingStream, EndsWhereTheStreamEndsNotWhereItClaims)
{
    std::vector<uint8_t> bytes = LyingStream();
    ASSERT_GT(bytes.size(), 1000u);
    ReferenceVorbis ref = DecodeReferenceVorbis(bytes.data(), bytes.size());
    ASSERT_TRUE(ref.Read);
    ASSERT_GE(ref.Claimed, int64_t(1) << 20);
    ASSERT_LT(ref.Frames, ref.Claimed / 10);
    std::vector<int16_t> whole = OnePass(bytes.data(), bytes.size());
    HeadlessKeepAudio(true);
    ASSERT_TRUE(StartAudio());
    SoundHandle s = SoundFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(s, 0);
    // Before it plays, the sound is what it claims; played, what it holds.
    EXPECT_EQ(SoundLengthFrames(s), ref.Claimed * 2);
    int frames = int(whole.size() / 2) + 5000;
    EXPECT_EQ(Play(s, -1, frames), Expected(whole, 0, frames));
    EXPECT_EQ(size_t(SoundLengthFrames(s)) * 2, whole.size());
    // A skip past the real end plays nothing.
    EXPECT_EQ(Play(s, 10000, 3000), Expected(whole, 441000, 3000)) << "a skip past the real end";
    ReleaseSound(s);
}

// Where the output mixes on a thread of its own, a worker decodes the music
// and sleeps until a read or a skip gives it work. Here a mixer thread of the
// test's reads each run in device-sized pieces, each piece again until it
// comes out as the one pass has it: what is not decoded yet plays as silence,
// and only the reads' wake-ups bring the worker on. A lost wake-up leaves a
// piece silent for good; the cap on tries is only there so that fails
// instead of hanging, far beyond what any piece needs.
struct WorkerRun
{
    const char* What;
    int64_t At;     // first output frame, after a skip there
    int64_t Frames; // output frames read
};

const WorkerRun WorkerRuns[] = {
    { "from the start, over three rings' worth", 0, 44100 * 10 },
    { "a skip forward", 150001 * 441 / 10, 44100 },
    { "backwards, far", 99700 * 441 / 10, 44100 },
    { "past the end", 9000000, 3000 },
    { "from the start again", 0, 44100 },
};

TEST(StreamedWorker, ReadsOnTheOutputsThreadPlayTheBitsOfOnePass)
{
    const EmbeddedFile& f = FindEmbeddedFile("Music.ogg");
    std::vector<int16_t> whole = OnePass(f.Data, f.Size);
    ASSERT_LT(int64_t(whole.size() / 2), 9000000);
    auto source = OpenStreamedVorbis(f.Data, f.Size, 1);
    ASSERT_NE(source, nullptr);
    for (const WorkerRun& run : WorkerRuns) {
        const int64_t at = run.At;
        ASSERT_TRUE(PrepareRange(*source, at, true)) << run.What;
        int64_t wrong = -1;
        std::thread mixer([&] {
            constexpr int64_t Piece = 512;
            int16_t out[2 * Piece];
            for (int64_t first = at; first < at + run.Frames && wrong < 0; first += Piece) {
                const int64_t n = std::min(Piece, at + run.Frames - first);
                const std::vector<int16_t> expected = Expected(whole, first, int(n));
                bool same = false;
                for (int tries = 0; !same && tries < 1000000; ++tries) {
                    ResampleRange(*source, first, n, out);
                    same = std::equal(expected.begin(), expected.end(), out);
                    if (!same)
                        std::this_thread::yield();
                }
                if (!same)
                    wrong = first;
            }
        });
        mixer.join();
        EXPECT_EQ(wrong, -1) << run.What << ": the piece from this frame never came";
    }
    source.reset(); // the worker is told to stop and joined
}

} // namespace
