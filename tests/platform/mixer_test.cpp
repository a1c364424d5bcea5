// The mixer through the headless device: saturation, volume, position, pause,
// restart, the end of a sound and the 32-channel limit.
#include <gtest/gtest.h>

#include "platform/device/headless.h"
#include "platform/sound.h"
#include "tests/platform/wave_util.h"

namespace {

// A 44100 Hz stereo sound whose frame i holds (left(i), right(i)).
template <class L, class R> SoundHandle SoundOf(int frames, L left, R right)
{
    std::vector<int16_t> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i++) {
        l[size_t(i)] = int16_t(left(i));
        r[size_t(i)] = int16_t(right(i));
    }
    std::vector<uint8_t> wave = StereoWave(l, r);
    return SoundFromMemory(wave.data(), wave.size());
}

SoundHandle Constant(int frames, int value)
{
    return SoundOf(
        frames, [=](int) { return value; }, [=](int) { return -value; });
}

// Frame i counts up, so a frame shows where in its sound it came from.
SoundHandle Ramp(int frames)
{
    return SoundOf(
        frames, [](int i) { return i % 30000; }, [](int i) { return -(i % 30000); });
}

class Mixer : public testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessKeepAudio(true);
        ASSERT_TRUE(StartAudio());
    }
    // Mixes n more frames and returns their left samples.
    std::vector<int> Pull(int n)
    {
        size_t from = HeadlessAudio().size();
        HeadlessMixFrames(n);
        const std::vector<int16_t>& all = HeadlessAudio();
        std::vector<int> left;
        for (size_t i = from; i + 1 < all.size(); i += 2)
            left.push_back(all[i]);
        return left;
    }
    int PullOne() { return Pull(1).at(0); }
};

TEST_F(Mixer, PlaysASoundOnceFromItsBeginningThenFallsSilent)
{
    SoundHandle s = Ramp(1000);
    ASSERT_EQ(SoundLengthFrames(s), 1000);
    EXPECT_EQ(Pull(10), std::vector<int>(10, 0)); // nothing playing yet
    StartSound(s);
    std::vector<int> got = Pull(1500); // across three mixing chunks
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(got[size_t(i)], i);
    for (int i = 1000; i < 1500; i++)
        ASSERT_EQ(got[size_t(i)], 0);
    const std::vector<int16_t>& all = HeadlessAudio();
    EXPECT_EQ(all[2 * (10 + 500) + 1], -500); // the right side is its own
}

TEST_F(Mixer, TheSumSaturatesInsteadOfWrapping)
{
    SoundHandle a = Constant(100, 30000), b = Constant(100, 30000), c = Constant(100, -1000);
    StartSound(a);
    StartSound(b);
    HeadlessMixFrames(1);
    EXPECT_EQ(HeadlessAudio()[0], 32767);
    EXPECT_EQ(HeadlessAudio()[1], -32768);
    StartSound(c); // 60000 - 1000: still above the top, clamped once at the end
    HeadlessMixFrames(1);
    EXPECT_EQ(HeadlessAudio()[2], 32767);
    HaltSound(a);
    HeadlessMixFrames(1);
    EXPECT_EQ(HeadlessAudio()[4], 29000);
    EXPECT_EQ(HeadlessAudio()[5], -29000);
}

struct VolumeCase
{
    int Volume, Sample, Expected;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << "volume " << c.Volume << ", sample " << c.Sample; }

class MixerVolume : public Mixer, public testing::WithParamInterface<VolumeCase>
{
};

TEST_P(MixerVolume, ScalesByVolumeTimes128Over100RoundedDownThenOver128)
{
    const VolumeCase& c = GetParam();
    SoundHandle s = Constant(100, c.Sample);
    SetVolume(s, c.Volume); // before starting: kept with the sound
    StartSound(s);
    EXPECT_EQ(PullOne(), c.Expected);
}

// Volume 70 gives 70 x 128 / 100 = 89 (89.6 rounded down), so 1000 plays as
// 1000 x 89 / 128 = 695.
INSTANTIATE_TEST_SUITE_P(Volumes, MixerVolume,
    testing::Values(VolumeCase { 70, 1000, 695 }, VolumeCase { 70, -1000, -695 }, VolumeCase { 70, 20000, 13906 },
        VolumeCase { 100, 12345, 12345 }, VolumeCase { 150, 12345, 12345 }, VolumeCase { 0, 12345, 0 },
        VolumeCase { -5, 12345, 0 }, VolumeCase { 1, 30000, 234 }, VolumeCase { 50, 32767, 16383 }));

TEST_F(Mixer, VolumeChangesApplyWhereTheSoundPlaysNow)
{
    SoundHandle s = Constant(1000, 1000);
    StartSound(s);
    EXPECT_EQ(PullOne(), 1000);
    SetVolume(s, 70);
    EXPECT_EQ(PullOne(), 695);
    StartSound(s); // a restart keeps the volume
    EXPECT_EQ(PullOne(), 695);
}

TEST_F(Mixer, PositionJumpsInMilliseconds)
{
    SoundHandle s = Ramp(44100);
    SetSoundPosition(s, 500, 1); // not playing: nothing
    StartSound(s);
    EXPECT_EQ(PullOne(), 0);
    SetSoundPosition(s, 500, 1);
    EXPECT_EQ(Pull(2), (std::vector<int> { 22050, 22051 }));
    SetSoundPosition(s, 10, 1); // backwards too: frame 441
    EXPECT_EQ(PullOne(), 441);
    SetSoundPosition(s, 2000, 1); // past the end: the sound is over
    EXPECT_EQ(PullOne(), 0);
    SetSoundPosition(s, 0, 1); // and stays over
    EXPECT_EQ(PullOne(), 0);
}

TEST_F(Mixer, PauseHoldsThePlaceAndResumeGoesOn)
{
    SoundHandle s = Ramp(1000);
    StartSound(s);
    EXPECT_EQ(Pull(3), (std::vector<int> { 0, 1, 2 }));
    SuspendSound(s);
    EXPECT_EQ(Pull(600), std::vector<int>(600, 0));
    SetSoundPosition(s, 1, 1); // a paused sound still moves: frame 44
    ContinueSound(s);
    EXPECT_EQ(Pull(2), (std::vector<int> { 44, 45 }));
    ContinueSound(s); // resuming a playing sound changes nothing
    EXPECT_EQ(PullOne(), 46);
}

TEST_F(Mixer, StartRestartsFromTheBeginningOnOneChannel)
{
    SoundHandle s = Ramp(1000);
    StartSound(s);
    Pull(100);
    StartSound(s);
    EXPECT_EQ(Pull(2), (std::vector<int> { 0, 1 })); // not 100 + 0 from a second voice
    SuspendSound(s);
    StartSound(s); // a restart also un-pauses
    EXPECT_EQ(PullOne(), 0);
}

TEST_F(Mixer, ThirtyTwoSoundsPlayAtOnceAndNoMore)
{
    std::vector<SoundHandle> sounds;
    for (int i = 0; i < 33; i++)
        sounds.push_back(Constant(1000, 100));
    for (SoundHandle s : sounds)
        StartSound(s);
    EXPECT_EQ(PullOne(), 3200); // the 33rd found no free channel
    HaltSound(sounds[0]);
    EXPECT_EQ(PullOne(), 3100);
    StartSound(sounds[32]);
    EXPECT_EQ(PullOne(), 3200);
}

TEST_F(Mixer, HaltAndReleaseStopAndReleasedHandlesAreDead)
{
    SoundHandle a = Constant(1000, 300), b = Constant(1000, 20);
    StartSound(a);
    StartSound(b);
    EXPECT_EQ(PullOne(), 320);
    HaltSound(a);
    EXPECT_EQ(PullOne(), 20);
    ContinueSound(a); // halted is not paused
    EXPECT_EQ(PullOne(), 20);
    ReleaseSound(b);
    EXPECT_EQ(PullOne(), 0);
    EXPECT_EQ(SoundLengthFrames(b), 0);
    StartSound(b);
    EXPECT_EQ(PullOne(), 0);
    SoundHandle c = Constant(10, 1);
    EXPECT_NE(c, b);
    for (SoundHandle dead : { SoundHandle(0), b, SoundHandle(4242) }) {
        StartSound(dead);
        HaltSound(dead);
        SetVolume(dead, 50);
        SuspendSound(dead);
        ContinueSound(dead);
        SetSoundPosition(dead, 10, 1);
        ReleaseSound(dead);
        EXPECT_EQ(SoundLengthFrames(dead), 0);
    }
}

TEST_F(Mixer, StopAudioFreesEverySound)
{
    SoundHandle a = Constant(100, 5);
    StartSound(a);
    StopAudio();
    EXPECT_EQ(SoundLengthFrames(a), 0);
}

TEST(MixerDevice, StartAudioFailsWhenTheDeviceRefuses)
{
    HeadlessFailAudio(true);
    EXPECT_FALSE(StartAudio());
}

} // namespace
