// Random key scripts from fixed seeds, run through the whole program on the
// headless device (and under AddressSanitizer and UBSan in the asan build):
// bursts of Space within one poll, Space on the frames where a slot switches,
// Escape in each phase or none. Each must end with status 0, a frame log in
// order, and every sprite and sound released.
#include <gtest/gtest.h>

#include <random>

#include "shell/program.h"
#include "tests/support.h"

namespace {

struct Script
{
    uint32_t Seed;
    Phase EscapeIn; // Phase::Exit: no Escape, the show ends by itself
};

void PrintTo(const Script& s, std::ostream* os) { *os << "seed " << s.Seed << ", escape in phase " << int(s.EscapeIn); }

// The run's state, read and written by the hooks inside the child process.
std::mt19937 Dice;         // the script's keys, from the seed
Script Current;            // the script being run
int64_t EscapeAfterMs = 0; // time into the Escape phase at which it comes
int64_t PhaseStartMs = -1; // program time the current phase began
Phase LastPhase = Phase::StartUp;
int32_t LastSlot = -1;
int64_t LastShowMs = -1, LastProgramMs = -1, Frames = 0;
std::string Disorder; // the first frame out of order, if any

int Roll(int n) { return int(Dice() % uint32_t(n)); }

void OutOfOrder(const char* what)
{
    if (Disorder.empty())
        Disorder = std::string(what) + " at frame " + std::to_string(Frames);
}

// Checks the frame just drawn against the one before, then plays the script.
void OnFrame(const uint32_t*, int, int)
{
    int64_t now = Millis();
    if (CurrentPhase < LastPhase || CurrentPhase == Phase::StartUp || CurrentPhase == Phase::Exit)
        OutOfOrder("phase");
    if (now < LastProgramMs)
        OutOfOrder("program time");
    if (CurrentPhase != LastPhase)
        PhaseStartMs = now;
    if (CurrentPhase == Phase::Show) {
        if (SceneSlot < LastSlot || SceneSlot > 22)
            OutOfOrder("slot");
        if (SceneShowTime < LastShowMs)
            OutOfOrder("show time");
        // Space on the frame where a slot switched, every other time.
        if (SceneSlot != LastSlot && LastSlot >= 0 && Roll(2) == 0) {
            HeadlessPushKey(32, true);
            HeadlessPushKey(32, false);
        }
        LastSlot = SceneSlot;
        LastShowMs = SceneShowTime;
    }
    // A burst: several presses and releases within one poll.
    if (Roll(120) == 0)
        for (int k = 2 + Roll(4); k > 0; k--) {
            HeadlessPushKey(32, true);
            HeadlessPushKey(32, false);
        }
    if (CurrentPhase == Current.EscapeIn && now - PhaseStartMs >= EscapeAfterMs)
        HeadlessPushKey(27, true);
    LastPhase = CurrentPhase;
    LastProgramMs = now;
    Frames++;
}

void OnExit(int status)
{
    std::fprintf(stderr, "status=%d frames=%lld order=%s sprites=%d sounds=%d\n", status, (long long)Frames,
        Disorder.empty() ? "ok" : Disorder.c_str(), SpritesHeld(), SoundsHeld());
}

class KeyScript : public testing::TestWithParam<Script>
{
};

TEST_P(KeyScript, EndsInOrderWithEverythingReleased)
{
    Current = GetParam();
    Dice.seed(Current.Seed);
    HeadlessSetFps(20 + Roll(41));
    HeadlessSetSeed(Dice());
    EscapeAfterMs = Current.EscapeIn == Phase::Show ? Roll(120000) : Roll(3000);
    HeadlessSetFrameHook(OnFrame);
    HeadlessSetExitHook(OnExit);
    EXPECT_EXIT(QuillmoorMain(), testing::ExitedWithCode(0), "order=ok sprites=0 sounds=0");
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeyScript,
    testing::Values(Script { 11, Phase::Disk }, Script { 12, Phase::Loading }, Script { 13, Phase::Show },
        Script { 14, Phase::Show }, Script { 15, Phase::Exit }));

} // namespace
