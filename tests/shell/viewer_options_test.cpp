// The desktop program's command line: what reads, what is refused.
#include <gtest/gtest.h>

#include <vector>

#include "shell/version.h"
#include "shell/viewer_options.h"

namespace {
// Each case is a command line without the program name, together with the options it should
// produce. One loop turns every case into an argv, gives it to ParseViewerOptions and compares the
// fields, or for a refused line checks only that an error text came back. A second test looks at
// the version and usage texts.
struct Case
{
    std::vector<const char*> Args;
    bool Ok;
    // Zero means no window was asked for. In refused cases this and the flags are fillers, since
    // the loop moves on before comparing them.
    int Scale;
    bool Stats, Help, Version;
};
} // namespace

TEST(ViewerOptions, GoodAndBadCommandLines)
{
    // A bare --window means scale 1, and a following option is not taken as its value, as the
    // --stats case shows. The refused values 0 and 5 sit just outside the range.
    const Case cases[] = {
        { {}, true, 0, false, false, false },
        { { "--window" }, true, 1, false, false, false },
        { { "--window", "3" }, true, 3, false, false, false },
        { { "--window=4" }, true, 4, false, false, false },
        { { "--window", "--stats" }, true, 1, true, false, false },
        { { "--stats", "--window", "2" }, true, 2, true, false, false },
        { { "--help" }, true, 0, false, true, false },
        { { "--version" }, true, 0, false, false, true },
        { { "--window", "0" }, false, 0, false, false, false },
        { { "--window", "5" }, false, 0, false, false, false },
        { { "--window", "2x" }, false, 0, false, false, false },
        { { "--window", "-1" }, false, 0, false, false, false },
        { { "--window=" }, false, 0, false, false, false },
        { { "--window", "12" }, false, 0, false, false, false },
        { { "--fullscreen" }, false, 0, false, false, false },
        { { "stats" }, false, 0, false, false, false },
        { { "--stats", "--nope" }, false, 0, false, false, false },
        { { "" }, false, 0, false, false, false },
    };
    for (const Case& c : cases) {
        // The program name fills slot 0, as in main, but no null pointer follows the last
        // argument, so the parser has to stop at argc.
        std::vector<const char*> argv = { "quillmoor" };
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        std::string line;
        for (const char* a : c.Args)
            line += std::string(" ") + a;
        // Fresh options for each case keep one line's settings from leaking into the next.
        ViewerOptions o;
        std::string error;
        bool ok = ParseViewerOptions(int(argv.size()), argv.data(), o, error);
        ASSERT_EQ(ok, c.Ok) << line;
        if (!ok) {
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        EXPECT_EQ(o.WindowScale, c.Scale) << line;
        EXPECT_EQ(o.Stats, c.Stats) << line;
        EXPECT_EQ(o.Help, c.Help) << line;
        EXPECT_EQ(o.Version, c.Version) << line;
    }
}

TEST(ViewerOptions, VersionLineNamesTheVersionFileAndADate)
{
    std::string line = VersionLine();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(line.rfind("quillmoor ", 0), 0u);
    EXPECT_NE(line.find(QuillmoorVersion), std::string::npos);
    EXPECT_EQ(std::string(QuillmoorBuildDate).size(), 10u); // YYYY-MM-DD
    EXPECT_NE(std::string(ViewerUsage).find("--window"), std::string::npos);
}
