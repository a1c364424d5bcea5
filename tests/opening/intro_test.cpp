// The disk intro and the loading frames: keys, sound starts and the bar.
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/program.h"
#include "shell/timeline.h"
#include "tests/opening/helpers.h"

namespace {

constexpr double SamplesPerMs = 44.1;

// True when every stereo sample between the two times (ms after the first
// kept sample) is zero.
bool Silent(const std::vector<int16_t>& audio, size_t from, double t0, double t1)
{
    const size_t a = from + 2 * size_t(t0 * SamplesPerMs),
                 b = std::min(audio.size(), from + 2 * size_t(t1 * SamplesPerMs));
    for (size_t i = a; i < b; ++i)
        if (audio[i] != 0)
            return false;
    return true;
}

int64_t FramesAtStart = 0; // presents before the intro, for the exit report
int64_t MillisAtStart = 0;
void ReportFrames(int)
{
    std::fprintf(stderr, "intro-frames=%lld\n", static_cast<long long>(HeadlessPresentCount() - FramesAtStart));
}

// Runs the disk intro with these keys (ms after its start).
void RunDiskIntro(const std::vector<HeadlessKeyEvent>& keys)
{
    BootForTest();
    HeadlessKeepAudio(true);
    MillisAtStart = Millis();
    FramesAtStart = HeadlessPresentCount();
    std::vector<HeadlessKeyEvent> script = keys;
    for (HeadlessKeyEvent& k : script)
        k.AtMs += MillisAtStart;
    HeadlessScheduleKeys(script);
    HeadlessSetExitHook(ReportFrames);
    DiskIntro();
}

} // namespace

TEST(DiskIntro, SpaceAt300MsEndsItBeforeEitherSound)
{
    const size_t before = HeadlessAudio().size();
    RunDiskIntro({ { 250, 32, true }, { 300, 32, false } });
    const int64_t took = Millis() - MillisAtStart;
    EXPECT_GE(took, 300);
    EXPECT_LT(took, 350);
    const std::vector<int16_t>& audio = HeadlessAudio();
    EXPECT_GT(audio.size(), before + 2 * 300 * 44);
    EXPECT_TRUE(Silent(audio, before, 0, 1e9));
}

TEST(DiskIntro, WithoutKeysItShowsTheFloppyForFiveSecondsWithBothSounds)
{
    RunDiskIntro({});
    const int64_t took = Millis() - MillisAtStart;
    EXPECT_GT(took, 5000); // the first frame past 5000 ms ends it
    EXPECT_LE(took, 5017);
    const std::vector<int16_t>& audio = HeadlessAudio();
    // InsertDisk (0.76 s) from the first frame at 1000 ms, ClavierEntry
    // (1.67 s) from the first at 2500 ms; silence before and between.
    EXPECT_TRUE(Silent(audio, 0, 0, 1000));
    EXPECT_FALSE(Silent(audio, 0, 1000, 1800));
    EXPECT_TRUE(Silent(audio, 0, 1850, 2500));
    EXPECT_FALSE(Silent(audio, 0, 2500, 4200));
    // The frame shows the floppy picture.
    std::vector<uint32_t> floppy = CurrentFrame();
    ClearFrame(0);
    BlitOpaque(FloppyPicture, 0, 0);
    EXPECT_EQ(floppy, CurrentFrame());
}

TEST(DiskIntro, SoundsStopWhenItEnds)
{
    RunDiskIntro({ { 3000, 32, true }, { 3050, 32, false } }); // ClavierEntry is playing
    const size_t end = HeadlessAudio().size();
    EXPECT_FALSE(Silent(HeadlessAudio(), 0, 2500, 3000));
    HeadlessMixFrames(4410);
    EXPECT_TRUE(Silent(HeadlessAudio(), end, 0, 100));
}

TEST(DiskIntro, EscapeEndsTheProgramWithoutALastFrame)
{
    struct Case
    {
        const char* Why;
        int64_t EscapeMs;
        const char* Report;
    };
    // Polls come at about 0, 16.7, 33.3 ... ms; the poll that sees Escape
    // presents nothing.
    const Case cases[] = {
        { "held from the start", 0, "intro-frames=0\n" },
        { "at 2010 ms", 2010, "intro-frames=121\n" },
        { "at 4005 ms", 4005, "intro-frames=241\n" },
    };
    for (const Case& c : cases)
        EXPECT_EXIT(RunDiskIntro({ { c.EscapeMs, 27, true } }), testing::ExitedWithCode(0), c.Report) << c.Why;
}

class LoadingBar : public testing::TestWithParam<int>
{
};

// The bar's white run on picture row `row`: the last white column from 52
// on, 51 for none; fails if the run has a gap or other columns are white.
int BarEnd(const std::vector<uint32_t>& frame, int row)
{
    int end = 51;
    while (end + 1 <= 272 && (frame[size_t(2 * row) * 640 + 2 * (end + 1)] & 0xffffff) == 0xffffff)
        ++end;
    for (int x = end + 1; x <= 272; ++x)
        EXPECT_EQ(frame[size_t(2 * row) * 640 + 2 * x] & 0xffffff, 0u) << "row " << row << " x " << x;
    return end;
}

TEST_P(LoadingBar, NeverGrowsInTheFirst900MsThenFillsOneSolidRun)
{
    BootForTest(uint64_t(GetParam()));
    // A known empty bar, whatever the picture holds there.
    ASSERT_TRUE(BeginDraw(SpriteTarget(LoadingPicture)));
    FillRect(51, 120, 222, 16, 0);
    EndDraw();
    const int64_t origin = 30000;
    ShowStart = origin;
    for (int64_t t = 0; t <= 900; ++t) {
        HeadlessSetClock(origin + t);
        DrawLoadingFrame(TurnOffTV);
        for (int x = 51; x <= 272; x += 3)
            ASSERT_EQ(FramePixel(2 * x, 2 * 127) & 0xffffff, 0u) << "grew at " << t << " ms, x " << x;
    }
    int last = 51;
    for (int64_t t = 901; t <= 5000; t += 16) {
        HeadlessSetClock(origin + t);
        DrawLoadingFrame(TurnOffTV);
        const std::vector<uint32_t> frame = CurrentFrame();
        const int end = BarEnd(frame, 121);
        EXPECT_EQ(BarEnd(frame, 134), end);
        EXPECT_EQ(frame[size_t(2 * 120) * 640 + 2 * 60] & 0xffffff, 0u); // rows 120 and 135 stay black
        EXPECT_EQ(frame[size_t(2 * 135) * 640 + 2 * 60] & 0xffffff, 0u);
        EXPECT_GE(end, last) << "the fill never shrinks";
        last = end;
    }
    EXPECT_GT(last, 51) << "no growth in five seconds";
    EXPECT_LE(last, 191); // four steps within five seconds: 52 + 2 x 60 + 20 - 1 at most
}

INSTANTIATE_TEST_SUITE_P(Seeds, LoadingBar, testing::Values(1, 2, 3, 4));

TEST(LoadingFrame, StartsItsSoundOnTheFirstCallOnly)
{
    BootForTest();
    HeadlessKeepAudio(true);
    HeadlessMixFrames(441);
    const size_t before = HeadlessAudio().size();
    EXPECT_TRUE(Silent(HeadlessAudio(), 0, 0, 1e9));
    ShowStart = Millis();
    DrawLoadingFrame(Horror);
    HeadlessMixFrames(44100);
    EXPECT_FALSE(Silent(HeadlessAudio(), before, 0, 1000));
    // Halted, a later call does not start it again.
    HaltSound(Horror);
    DrawLoadingFrame(Horror);
    const size_t later = HeadlessAudio().size();
    HeadlessMixFrames(4410);
    EXPECT_TRUE(Silent(HeadlessAudio(), later, 0, 100));
}

namespace {

// Frames presented in each phase of a whole program run, and where the show began.
int PhaseFrames[5];
int32_t FirstShowSlot = -1;
int64_t FirstShowMs = -1;
void CountPhaseFrame(const uint32_t*, int, int)
{
    ++PhaseFrames[int(CurrentPhase)];
    if (CurrentPhase == Phase::Show && FirstShowSlot < 0) {
        FirstShowSlot = SceneSlot;
        FirstShowMs = SceneShowTime;
    }
}
void ReportPhases(int)
{
    std::fprintf(stderr, "disk=%s loading=%d show=%d first=%d@%lld\n", PhaseFrames[int(Phase::Disk)] > 0 ? "yes" : "no",
        PhaseFrames[int(Phase::Loading)], PhaseFrames[int(Phase::Show)], FirstShowSlot,
        static_cast<long long>(FirstShowMs));
}

void RunProgram(const std::vector<HeadlessKeyEvent>& keys)
{
    HeadlessScheduleKeys(keys);
    HeadlessSetFrameHook(CountPhaseFrame);
    HeadlessSetExitHook(ReportPhases);
    QuillmoorMain();
}

} // namespace

TEST(LoadingPhase, KeysEndItOrTheProgram)
{
    struct Case
    {
        const char* Why;
        std::vector<HeadlessKeyEvent> Keys;
        const char* Report;
    };
    // Space at 1000 ms ends the disk intro; the loading phase then begins.
    const Case cases[] = {
        { "Escape in the loading phase: no show frame", { { 1000, 32, true }, { 1050, 32, false }, { 2000, 27, true } },
            "disk=yes loading=[56][0-9] show=0 first=-1@-1\n" },
        { "Space in the loading phase ends only that phase: the show starts at slot 0",
            { { 1000, 32, true }, { 1050, 32, false }, { 2000, 32, true }, { 2050, 32, false }, { 2600, 27, true } },
            "disk=yes loading=[56][0-9] show=3[0-9] first=0@0\n" },
        { "without keys the loading phase ends past 5000 ms",
            { { 1000, 32, true }, { 1050, 32, false }, { 6500, 27, true } },
            "disk=yes loading=30[01] show=[0-9]+ first=0@0\n" },
    };
    for (const Case& c : cases)
        EXPECT_EXIT(RunProgram(c.Keys), testing::ExitedWithCode(0), c.Report) << c.Why;
}
