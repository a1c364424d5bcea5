// SIGINT and SIGTERM during start-up: before the frame loop first polls the
// keys, a signal ends the program at the next load or settle, with every
// sprite and sound released and the status of Escape; afterwards it waits
// for the frame loop, which treats it as Escape.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/device_headless.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "tests/platform/png_util.h"
#include "tests/platform/wave_util.h"

namespace {

void ReportHeld(int status)
{
    std::fprintf(stderr, "ended %d with sprites=%d sounds=%d\n", status, SpritesHeld(), SoundsHeld());
}

// Start-up as far as the services and one sprite and sound, then the signal.
void StartUpThenSignal(int signal)
{
    ASSERT_TRUE(StartAudio());
    ASSERT_TRUE(StartSprites());
    ASSERT_TRUE(StartKeyboard());
    std::vector<uint8_t> wave = MakeWave(22050, 1, 16, Pcm16({ 1, 2, 3 }));
    ASSERT_NE(SoundFromMemory(wave.data(), wave.size()), 0);
    ASSERT_NE(NewSprite(4, 4), 0);
    HeadlessSetExitHook(ReportHeld);
    std::raise(signal);
}

struct StartUpStep
{
    const char* What;
    void (*Run)();
};

void PrintTo(const StartUpStep& s, std::ostream* os) { *os << s.What; }

class SignalDuringStartUp : public testing::TestWithParam<std::tuple<int, StartUpStep>>
{
};

TEST_P(SignalDuringStartUp, EndsAtTheNextStepWithEverythingReleased)
{
    auto [signal, step] = GetParam();
    EXPECT_EXIT(
        {
            StartUpThenSignal(signal);
            step.Run();
            std::fprintf(stderr, "start-up went on\n");
            std::exit(5);
        },
        testing::ExitedWithCode(0), "ended 0 with sprites=0 sounds=0");
}

INSTANTIATE_TEST_SUITE_P(Steps, SignalDuringStartUp,
    testing::Combine(testing::Values(SIGINT, SIGTERM),
        testing::Values(StartUpStep { "a sound load",
                            [] {
                                std::vector<uint8_t> w = MakeWave(44100, 1, 8, { 1, 2 });
                                SoundFromMemory(w.data(), w.size());
                            } },
            StartUpStep { "a picture load",
                [] {
                    const uint8_t rgb[] = { 1, 2, 3 };
                    std::vector<uint8_t> png = EncodePng(1, 1, PNG_FORMAT_RGB, rgb);
                    SpriteFromPng(png.data(), png.size());
                } },
            StartUpStep { "the settle", [] { SleepMs(500); } })));

TEST(SignalAfterStartUp, WaitsForTheFrameLoopWhichSeesEscape)
{
    ASSERT_TRUE(StartKeyboard());
    PollKeyboard(); // the frame loop has begun
    std::raise(SIGTERM);
    const uint8_t rgb[] = { 1, 2, 3 };
    std::vector<uint8_t> png = EncodePng(1, 1, PNG_FORMAT_RGB, rgb);
    EXPECT_NE(SpriteFromPng(png.data(), png.size()), 0);
    SleepMs(100);
    EXPECT_FALSE(IsKeyDown(27));
    PollKeyboard();
    EXPECT_TRUE(IsKeyDown(27));
}

} // namespace
