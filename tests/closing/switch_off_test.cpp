// The switch-off's line, streak and dot with its sound, and the bloody hand
// with the horror sound.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/closing/closing_test.h"
#include "shell/timeline.h"

namespace {

constexpr Color White = MakeColor(255, 255, 255);

// Frames of mixed output since the last call, from the kept audio.
std::vector<int16_t> MixNext(int frames)
{
    const size_t before = HeadlessAudio().size();
    HeadlessMixFrames(frames);
    const std::vector<int16_t>& all = HeadlessAudio();
    return std::vector<int16_t>(all.begin() + long(before), all.end());
}

bool Silent(const std::vector<int16_t>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

// Rows of column x that are white, as a set of row numbers.
std::vector<int> WhiteRows(const std::vector<Color>& frame, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y)
        if (At(frame, 640, x, y) == White)
            rows.push_back(y);
    return rows;
}

std::vector<int> Span(int from, int to)
{
    std::vector<int> rows;
    for (int y = std::min(from, to); y <= std::max(from, to); ++y)
        rows.push_back(y);
    return rows;
}

int WhiteCount(const std::vector<Color>& frame) { return int(std::count(frame.begin(), frame.end(), White)); }

} // namespace

TEST(SwitchOff, LineClosesInSixteenFramesThenStreakAndDot)
{
    BootForTest();
    AtShowTime(196000); // the clock stands still through the line frames
    for (int k = 0; k < 16; ++k) {
        SwitchOffScene();
        const std::vector<Color> frame = ReadFrame();
        const int inset = 20 * k;
        for (int y : { 240, 241 }) {
            for (int x = 0; x < 640; ++x) {
                const bool white = x >= inset && x <= 640 - inset;
                ASSERT_EQ(At(frame, 640, x, y), white ? White : 0) << "frame " << k << " at " << x << "," << y;
            }
        }
        ASSERT_EQ(WhiteCount(frame), 2 * (std::min(639, 640 - inset) - inset + 1)) << k;
    }
    // No more than 20 ms since the first frame: the 17th frame is black.
    AtShowTime(196020);
    SwitchOffScene();
    EXPECT_EQ(WhiteCount(ReadFrame()), 0);

    // Streak steps, each more than 20 ms after the last: the middle columns
    // reach h from row 240, the outer ones h - 5; then a six-pixel dot.
    struct Step
    {
        int Half;
        int Outer;
    };
    const Step steps[] = { { 25, 20 }, { 20, 15 }, { 15, 10 }, { 10, 5 }, { 5, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } };
    int64_t t = 196020;
    for (const Step& s : steps) {
        t += 21;
        AtShowTime(t);
        SwitchOffScene();
        const std::vector<Color> frame = ReadFrame();
        for (int x : { 320, 321 })
            EXPECT_EQ(WhiteRows(frame, x), Span(240 - s.Half, 240 + s.Half)) << "h " << s.Half << " column " << x;
        for (int x : { 318, 319, 322, 323 })
            EXPECT_EQ(WhiteRows(frame, x), Span(240 - s.Outer, 240 + s.Outer)) << "h " << s.Half << " column " << x;
        EXPECT_EQ(WhiteCount(frame), 2 * (2 * s.Half + 1) + 4 * (2 * s.Outer + 1)) << "h " << s.Half;
        AtShowTime(t + 20); // in between: black
        SwitchOffScene();
        EXPECT_EQ(WhiteCount(ReadFrame()), 0);
    }
}

TEST(SwitchOff, TurnOffTVStartsOnTheFirstFrame)
{
    BootForTest();
    HeadlessKeepAudio(true);
    EXPECT_TRUE(Silent(MixNext(4410)));
    AtShowTime(196000);
    SwitchOffScene();
    EXPECT_FALSE(Silent(MixNext(4410)));
}

TEST(BloodyHand, HorrorStartsOnceAfter3500Ms)
{
    BootForTest();
    HeadlessKeepAudio(true);
    // What Horror's first 100 and next 100 ms sound like.
    SetVolume(Horror, 100);
    StartSound(Horror);
    const std::vector<int16_t> opening = MixNext(4410);
    const std::vector<int16_t> following = MixNext(4410);
    HaltSound(Horror);
    ASSERT_FALSE(Silent(opening));
    ASSERT_NE(opening, following);
    MixNext(4410);

    const int64_t start = 196500;
    AtShowTime(start);
    BloodyHandScene();
    AtShowTime(start + 3500);
    BloodyHandScene();
    EXPECT_TRUE(Silent(MixNext(4410)));
    AtShowTime(start + 3501);
    BloodyHandScene();
    EXPECT_EQ(MixNext(4410), opening);
    AtShowTime(start + 3700); // a second start would play the opening again
    BloodyHandScene();
    EXPECT_EQ(MixNext(4410), following);
}

TEST(BloodyHand, HandShowsCentredAndFadesByFive)
{
    BootForTest();
    const int64_t start = 196500;
    AtShowTime(start);
    BloodyHandScene();
    AtShowTime(start + 3600);
    BloodyHandScene();
    EXPECT_EQ(WhiteCount(ReadFrame()), 0);
    const std::vector<Color> black = ReadFrame();
    EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](Color c) { return c == 0; }));

    int64_t t = start + 3601;
    for (int level = 250; level >= -10; level -= 5) {
        AtShowTime(t);
        BloodyHandScene();
        const std::vector<Color> drawn = ReadFrame();
        ClearFrame(0);
        BlitBlended(BloodyHand, 183, 48, std::max(level, 0));
        ASSERT_TRUE(drawn == ReadFrame()) << "level " << level;
        AtShowTime(t + 25); // exactly 25 ms later: no step
        BloodyHandScene();
        ASSERT_TRUE(drawn == ReadFrame()) << "level " << level << " held";
        t += 26;
    }
    EXPECT_EQ(GetSpriteWidth(BloodyHand), 274);
    EXPECT_EQ(GetSpriteHeight(BloodyHand), 384);
}
