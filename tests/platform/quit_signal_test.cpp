// Quit requests: SIGINT, SIGTERM, SIGHUP, or the headless device's stand-in for them.
// During start-up the program ends between two of its steps, with every
// sprite and sound released and the status of Escape; once the frame loop
// has begun it sees the request as Escape. The decoders never look. And the
// process's first step leaves no standard descriptor for a later file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include "platform/device/headless.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "shell/program.h"
#include "shell/show.h"
#include "shell/timeline.h"
#include "tests/platform/png_util.h"
#include "tests/platform/wave_util.h"

namespace {

void ReportHeld(int status)
{
    std::fprintf(stderr, "ended %d with sprites=%d sounds=%d\n", status, SpritesHeld(), SoundsHeld());
}

struct Way
{
    const char* What;
    void (*Ask)();
};

struct Step
{
    const char* What;
    void (*Run)();
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.What; }
void PrintTo(const Step& s, std::ostream* os) { *os << s.What; }

const Way Ways[] = {
    { "SIGINT", [] { std::raise(SIGINT); } },
    { "SIGTERM", [] { std::raise(SIGTERM); } },
    { "SIGHUP", [] { std::raise(SIGHUP); } },
    { "the headless request", [] { HeadlessRequestQuit(); } },
};

// Start-up's later steps, each taken with the request already in.
const Step Steps[] = {
    { "the service loads", [] { StartServices(); } },
    { "the settle", [] { OpenDisplay(true); } },
    { "the picture loads", [] { BuildSceneData(); } },
    { "the intro's sound loads", [] { DiskIntro(); } },
};

class QuitDuringStartUp : public testing::TestWithParam<std::tuple<Way, Step>>
{
};

TEST_P(QuitDuringStartUp, EndsBeforeTheNextStepWithEverythingReleased)
{
    auto [way, step] = GetParam();
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_DFL); // as started from a terminal, even under nohup
            StartProcess();
            ASSERT_TRUE(StartAudio());
            ASSERT_TRUE(StartSprites());
            ASSERT_TRUE(StartKeyboard());
            std::vector<uint8_t> wave = MakeWave(22050, 1, 16, Pcm16({ 1, 2, 3 }));
            ASSERT_NE(SoundFromMemory(wave.data(), wave.size()), 0);
            ASSERT_NE(NewSprite(4, 4), 0);
            HeadlessSetExitHook(ReportHeld);
            way.Ask();
            step.Run();
            std::fprintf(stderr, "start-up went on\n");
            std::exit(5);
        },
        testing::ExitedWithCode(0), "ended 0 with sprites=0 sounds=0");
}

INSTANTIATE_TEST_SUITE_P(Steps, QuitDuringStartUp, testing::Combine(testing::ValuesIn(Ways), testing::ValuesIn(Steps)));

TEST(QuitAfterStartUp, TheFrameLoopSeesEscapeAndTheDecodersStillDecode)
{
    StartProcess();
    ASSERT_TRUE(StartAudio());
    ASSERT_TRUE(StartSprites());
    ASSERT_TRUE(StartKeyboard());
    PollKeyboard(); // the frame loop has begun
    std::raise(SIGTERM);
    EXPECT_TRUE(QuitRequested());
    const uint8_t rgb[] = { 1, 2, 3 };
    std::vector<uint8_t> png = EncodePng(1, 1, PNG_FORMAT_RGB, rgb);
    EXPECT_NE(SpriteFromPng(png.data(), png.size()), 0);
    std::vector<uint8_t> wave = MakeWave(22050, 1, 16, Pcm16({ 1, 2, 3 }));
    EXPECT_NE(SoundFromMemory(wave.data(), wave.size()), 0);
    SleepMs(100);
    EXPECT_FALSE(IsKeyDown(27));
    PollKeyboard();
    EXPECT_TRUE(IsKeyDown(27));
}

// Each case closes some of 0-2 before the first step; afterwards all three
// are open, the closed ones on /dev/null, and a new file gets none of them.
struct Closed
{
    const char* What;
    std::vector<int> Fds;
};

void PrintTo(const Closed& c, std::ostream* os) { *os << c.What; }

class ClosedStandardStreams : public testing::TestWithParam<Closed>
{
};

static bool OnDevNull(int fd)
{
    char link[64], target[PATH_MAX] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return readlink(link, target, sizeof target - 1) > 0 && std::string(target) == "/dev/null";
}

TEST_P(ClosedStandardStreams, AreReopenedOnTheNullDeviceBeforeAnyFile)
{
    // Status bits: 1 a descriptor still closed, 2 a closed one not on
    // /dev/null, 4 a new file took a standard descriptor.
    EXPECT_EXIT(
        {
            for (int fd : GetParam().Fds)
                close(fd);
            StartProcess();
            int status = 0;
            for (int fd = 0; fd <= 2; fd++)
                if (fcntl(fd, F_GETFD) == -1)
                    status |= 1;
            for (int fd : GetParam().Fds)
                if (!OnDevNull(fd))
                    status |= 2;
            FILE* f = std::tmpfile();
            if (!f || fileno(f) <= 2)
                status |= 4;
            std::_Exit(status);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStandardStreams,
    testing::Values(Closed { "stdin", { 0 } }, Closed { "stdout", { 1 } }, Closed { "stderr", { 2 } },
        Closed { "stdout_and_stderr", { 1, 2 } }, Closed { "all_three", { 0, 1, 2 } }));

} // namespace
