// Whole runs of the program through quillmoor-capture, read back from its
// frame log: the phases, the slot order, skips and Escape in every phase.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The tests start the capture tool as a separate process, let it write a CSV row per frame, and
// judge the run from those rows. RunCapture builds the command, waits for it and parses the log
// into a ShowRun, which Count and First then search by phase. Tests of sound, video and pictures
// also read the files the tool leaves in the run's folder. Each run gets a folder named after the
// test and the process, so names must differ within this binary.
struct FrameRow
{
    int64_t Frame, ProgramMs;
    std::string Phase;
    // Both this and Slot stay -1 for intro frames, whose rows leave those columns empty.
    int64_t ShowMs = -1;
    int Slot = -1;
};

struct ShowRun
{
    // Stays -1 when the tool did not exit normally, for example when a signal ended it.
    int Status = -1;
    std::vector<FrameRow> Rows;
    std::string Dir;
};

// Entry k is the show time in ms that slot k lasts up to: slot 0 gives way to slot 1 after 9300,
// and the last entry, 204000, ends slot 22 and the show.
static const int64_t Switch[23] = { 9300, 9400, 10600, 23700, 23800, 27600, 27700, 53900, 53950, 54500, 67400, 80600,
    97500, 97600, 127300, 163300, 163400, 183000, 183100, 189600, 196000, 196500, 204000 };

// The capture tool sits next to this test binary in the build folder.
static std::string Capture()
{
    char path[4096] = {};
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // failure gives an empty path.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string dir(path, n > 0 ? size_t(n) : 0);
    return dir.substr(0, dir.rfind('/')) + "/quillmoor-capture";
}

// A folder of this process's own: two suites running at once on one machine
// must not finish each other's files.
static std::string ScratchDir(const std::string& name)
{
    return testing::TempDir() + name + "-" + std::to_string(getpid());
}

static ShowRun RunCapture(const std::string& name, const std::string& args)
{
    ShowRun run;
    run.Dir = ScratchDir("show-" + name);
    // The folder is made first because the shell opens out.txt in it before the tool starts. The
    // extra args go in unquoted so that they split into separate options; a path among them needs
    // its own quotes.
    std::string cmd = "mkdir -p '" + run.Dir + "' && '" + Capture() + "' --frames-csv '" + run.Dir + "/f.csv' --out '"
        + run.Dir + "' " + args + " > '" + run.Dir + "/out.txt' 2>&1";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked.
    run.Status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream csv(run.Dir + "/f.csv");
    std::string line;
    std::getline(csv, line);
    // If the tool wrote no log, the line is empty and this fails, while Rows simply stays empty.
    EXPECT_EQ(line, "frame,program_ms,phase,show_ms,slot");
    while (std::getline(csv, line)) {
        std::stringstream ss(line);
        std::string f, p, ph, s, k;
        std::getline(ss, f, ',');
        std::getline(ss, p, ',');
        std::getline(ss, ph, ',');
        std::getline(ss, s, ',');
        std::getline(ss, k, ',');
        FrameRow r { std::stoll(f), std::stoll(p), ph };
        if (!s.empty()) {
            r.ShowMs = std::stoll(s);
            r.Slot = std::stoi(k);
        }
        run.Rows.push_back(r);
    }
    return run;
}

static int Count(const ShowRun& run, const char* phase)
{
    int n = 0;
    for (const FrameRow& r : run.Rows)
        n += r.Phase == phase;
    return n;
}

// The pointer leads into run.Rows, so it is valid only while that run lives; null means the phase
// never appeared.
static const FrameRow* First(const ShowRun& run, const char* phase)
{
    for (const FrameRow& r : run.Rows)
        if (r.Phase == phase)
            return &r;
    return nullptr;
}

TEST(WholeShow, RunsEveryPhaseAndSlotInOrderAndEndsJustAfter204000)
{
    ShowRun run = RunCapture("plain", "--png-at 9350");
    ASSERT_EQ(run.Status, 0);
    // This must be an assertion that stops the test, because the disk row is dereferenced below
    // without a null check.
    ASSERT_GT(Count(run, "disk"), 0);
    const FrameRow* loading = First(run, "loading");
    const FrameRow* show = First(run, "show");
    ASSERT_TRUE(loading && show);
    // Each intro phase ends at its first frame past 5000 ms.
    EXPECT_GT(loading->ProgramMs - First(run, "disk")->ProgramMs, 5000);
    EXPECT_GE(show->ProgramMs - loading->ProgramMs, 5001);
    // The 34 ms allowance is two frames at 60 a second, rounded up.
    EXPECT_LE(show->ProgramMs - loading->ProgramMs, 5001 + 34);
    int slot = 0;
    for (const FrameRow& r : run.Rows) {
        if (r.Phase != "show")
            continue;
        if (r.Slot != slot) {
            // A slot may only follow its direct predecessor, so a slot too short to get a frame
            // would fail here. The time is then compared with the end of the slot being left,
            // since slot is updated last.
            ASSERT_EQ(r.Slot, slot + 1) << "frame " << r.Frame;
            EXPECT_GT(r.ShowMs, Switch[slot]);
            slot = r.Slot;
        }
    }
    EXPECT_EQ(slot, 22);
    int64_t last = run.Rows.back().ShowMs;
    EXPECT_GT(last, 204000);
    // 17 ms is one frame at 60 a second, rounded up: the show may not draw a second frame past its
    // end.
    EXPECT_LE(last, 204017);
}

TEST(WholeShow, TheFlashAt9350IsPureWhite)
{
    ShowRun run = RunCapture("flash", "--png-at 9350 --png-frames 0");
    ASSERT_EQ(run.Status, 0);
    png_image img;
    std::memset(&img, 0, sizeof img);
    // libpng's simplified reader needs a zeroed struct with the version set, and the output format
    // chosen between begin and finish, because the buffer size is computed from it.
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, (run.Dir + "/show-9350.png").c_str()));
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 480u);
    for (uint8_t v : px)
        ASSERT_EQ(v, 255);
}

TEST(WholeShow, SpaceJumpsTheShowClockToTheEndOfTheSlot)
{
    ShowRun run = RunCapture("skip", "--fps 30 --keys space@12000");
    ASSERT_EQ(run.Status, 0);
    const FrameRow* prev = nullptr;
    bool jumped = false;
    for (const FrameRow& r : run.Rows) {
        // Only the first slot change after the key counts; later changes happen on schedule and
        // would not meet the checks below.
        if (r.Phase == "show" && prev && prev->Phase == "show" && r.Slot != prev->Slot && r.ProgramMs > 12000
            && !jumped) {
            jumped = true;
            EXPECT_EQ(prev->Slot, 0);
            EXPECT_EQ(r.Slot, 1);
            EXPECT_LT(prev->ShowMs, 9300 - 1000); // left well before its end
            EXPECT_GT(r.ShowMs, 9300);
            // Landing within one 30 fps frame of 9300 shows that the skip moves the show clock
            // itself, not just the slot number, so later slots keep their times.
            EXPECT_LE(r.ShowMs, 9300 + 34);
        }
        prev = &r;
    }
    EXPECT_TRUE(jumped);
}

TEST(WholeShow, EscapeInEachPhaseEndsTheProgramWithStatusZero)
{
    const struct
    {
        const char* Name;
        const char* Keys;
        // Each is 1 if the phase should have drawn frames before the key, 0 if it should never
        // start.
        int Disk, Loading, Show;
    } cases[] = {
        { "esc-disk", "escape@2000", 1, 0, 0 },
        { "esc-loading", "escape@8000", 1, 1, 0 },
        { "esc-show", "escape@20000", 1, 1, 1 },
    };
    for (auto c : cases) {
        ShowRun run = RunCapture(c.Name, std::string("--keys ") + c.Keys);
        EXPECT_EQ(run.Status, 0) << c.Name;
        EXPECT_EQ(Count(run, "disk") > 0, c.Disk > 0) << c.Name;
        EXPECT_EQ(Count(run, "loading") > 0, c.Loading > 0) << c.Name;
        EXPECT_EQ(Count(run, "show") > 0, c.Show > 0) << c.Name;
        ASSERT_FALSE(run.Rows.empty());
        // One limit, taken from the latest key, serves all three cases; for the two earlier keys
        // the zero counts above show that no later phase began.
        EXPECT_LE(run.Rows.back().ProgramMs, 20000 + 50) << c.Name; // ends at once
    }
}

TEST(WholeShow, SpaceInAnIntroEndsOnlyThatPhase)
{
    // 500 ms settle, then the disk intro: Space 300 ms in ends it.
    ShowRun run = RunCapture("space-disk", "--keys space@800,space@2000 --fps 30");
    ASSERT_EQ(run.Status, 0);
    const FrameRow* loading = First(run, "loading");
    const FrameRow* show = First(run, "show");
    ASSERT_TRUE(loading && show);
    // Left alone, the disk intro would last past 5500, so a start this early can only come from
    // the key.
    EXPECT_LT(loading->ProgramMs, 1000);
    EXPECT_LT(show->ProgramMs, 2200);
    EXPECT_EQ(show->Slot, 0); // the loading skip does not also skip slot 0
}

TEST(Capture, BadOptionsGiveStatusTwo)
{
    // Each string is a whole command line, so one refusal cannot hide another option being
    // accepted.
    for (const char* args : { "--fps", "--keys jump@10", "--png-frames 5-2", "--nonsense", "--video-size 1920",
             "--video-size 1921x1080", "--video-size 320x240", "--video-size 8000x4320", "--video-size 1920x1080x2" }) {
        std::ostringstream cmd;
        cmd << "'" << Capture() << "' " << args << " > /dev/null 2>&1";
        int rc = std::system(cmd.str().c_str());
        // A tool the shell cannot find gives 127, so a missing binary does not pass as a refusal.
        EXPECT_EQ(WEXITSTATUS(rc), 2) << args;
    }
}

static std::string Slurp(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which the callers' size and content
    // checks then catch.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Capture, SoundKeepsInStepWithTheFrames)
{
    // The path repeats the folder RunCapture will make for "audio", since run.Dir is known only
    // after the call.
    ShowRun run = RunCapture("audio", "--keys escape@3000 --audio '" + ScratchDir("show-audio") + "/a.wav'");
    ASSERT_EQ(run.Status, 0);
    std::string wav = Slurp(run.Dir + "/a.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    uint32_t dataBytes;
    // In a plain 44-byte WAVE header the data length is the four bytes at offset 40.
    std::memcpy(&dataBytes, wav.data() + 40, 4);
    // Each presented frame pulls exactly its share of 44100 samples a second,
    // after 1.5 frames of silence that hold the sound back as the picture's
    // slot switch is held back.
    EXPECT_EQ(dataBytes, uint32_t((run.Rows.size() * 44100 / 60 + 3 * 44100 / 120) * 4));
    EXPECT_EQ(wav.size(), 44u + dataBytes);
}

TEST(Capture, VideoHoldsPictureAndSound)
{
    ShowRun run = RunCapture("video", "--keys escape@2000 --video '" + ScratchDir("show-video") + "/v.mp4'");
    ASSERT_EQ(run.Status, 0);
    std::string probe = run.Dir + "/probe.txt";
    // This needs ffprobe on the path; csv=p=0 drops the section names, so a stream prints as
    // "video,640,480".
    std::string cmd = "ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 '" + run.Dir
        + "/v.mp4' > '" + probe + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string streams = Slurp(probe);
    EXPECT_NE(streams.find("video,640,480"), std::string::npos) << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
}

TEST(Capture, DumpAssetsWritesEveryCatalogueFile)
{
    std::string dir = ScratchDir("dump");
    std::ostringstream cmd;
    // Unlike RunCapture, the test makes no folder first and leaves that to the tool.
    cmd << "'" << Capture() << "' --dump-assets '" << dir << "'";
    ASSERT_EQ(std::system(cmd.str().c_str()), 0);
    for (const char* name : { "LoadingPicture.png", "BatSprite1.png", "BloodCellFrame0.png", "BloodCellFrame7.png",
             "Music.ogg", "LoadDisk.wav", "TurnOffTV.ogg", "Horror.ogg", "InsertDisk.wav", "ClavierEntry.wav" })
        EXPECT_GT(Slurp(dir + "/" + name).size(), 100u) << name;
    EXPECT_EQ(Slurp(dir + "/BloodCellFrame7.png"), Slurp(dir + "/BloodCellFrame3.png"));
}
