// Millis() once the show's clock follows the sound: it moves with the sound
// heard, waits while the sound stalls (never stepping back), catches up at
// once when the sound runs ahead, and keeps the monotonic clock without
// sound. Driven through the headless device, whose sound is pulled frame by
// frame as frames are presented.
#include <gtest/gtest.h>

#include <vector>

#include "platform/device/device.h"
#include "platform/device/headless.h"
#include "platform/screen.h"
#include "platform/sound.h"

namespace {

enum class Act
{
    Present,
    Stall,
    Release,
    Sleep,
    PullSound,
    CloseAudio
};

struct Step
{
    const char* What;
    Act Action;
    int Amount;    // frames presented, ms slept, or sound frames pulled
    int64_t Moves; // how far Millis() moves over the step
};

const Step Steps[] = {
    { "frames with their sound", Act::Present, 6, 100 },
    { "the output stalls", Act::Stall, 0, 0 },
    { "frames while it stalls: the picture waits", Act::Present, 6, 0 },
    { "more of them: still waiting, never back", Act::Present, 3, 0 },
    { "the output plays again", Act::Release, 0, 0 },
    { "frames after it: time goes on from where it waited", Act::Present, 6, 100 },
    { "a sleep with no sound: the picture waits for the sound", Act::Sleep, 50, 0 },
    { "sound ahead of the picture: the picture catches up", Act::PullSound, 4410, 100 },
    { "frames whose sound was heard already: the picture waits", Act::Present, 6, 0 },
    { "frames with their sound again", Act::Present, 6, 100 },
    { "the output closes", Act::CloseAudio, 0, 0 },
    { "without sound, the monotonic clock", Act::Present, 6, 100 },
};

void Present(int frames)
{
    static std::vector<uint32_t> pixels(640 * 480);
    for (int i = 0; i < frames; ++i) {
        DevicePresent(pixels.data(), 640, 480);
        Millis(); // the show reads the clock every frame
    }
}

TEST(SoundClock, FollowsTheSoundHeard)
{
    HeadlessSetFps(60);
    ASSERT_TRUE(StartAudio());
    Present(3);
    HeadlessAdvanceClock(500); // before it follows the sound, sleeps count
    int64_t before = Millis();
    SyncClockToSound();
    EXPECT_EQ(Millis(), before) << "no jump when the sound takes over";
    for (const Step& s : Steps) {
        int64_t from = Millis();
        switch (s.Action) {
        case Act::Present:
            Present(s.Amount);
            break;
        case Act::Stall:
            HeadlessStallAudio(true);
            break;
        case Act::Release:
            HeadlessStallAudio(false);
            break;
        case Act::Sleep:
            HeadlessAdvanceClock(s.Amount);
            break;
        case Act::PullSound:
            HeadlessMixFrames(s.Amount);
            break;
        case Act::CloseAudio:
            StopAudio();
            break;
        }
        EXPECT_EQ(Millis() - from, s.Moves) << s.What;
    }
    SoundClockFigures f = SoundClockReport();
    EXPECT_EQ(f.Stalls, 3) << "the stall, the sleep, the sound heard ahead";
    EXPECT_EQ(f.Realigned, 4) << "held three times, caught up once";
    EXPECT_GE(f.LargestGapMs, 100.0);
}

TEST(SoundClock, WithoutSyncTheClockIsTheDevicesOwn)
{
    ASSERT_TRUE(StartAudio());
    HeadlessStallAudio(true);
    int64_t from = Millis();
    Present(6);
    HeadlessAdvanceClock(40);
    EXPECT_EQ(Millis() - from, 140);
    EXPECT_EQ(SoundClockReport().Realigned, 0);
}

} // namespace
