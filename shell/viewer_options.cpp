// The desktop program's command line. Parsed in full before anything opens,
// so a mistyped option costs no window and no sound device.
#include "shell/viewer_options.h"

#include <cstring>

#include "shell/version.h"

const char* const ViewerUsage
    = "usage: quillmoor [options]\n"
      "  --window [SCALE]   play in a resizable window of 640 x 480 times SCALE (1 to 4, default 1)\n"
      "                     instead of full screen\n"
      "  --stats            when the program ends, print frame pacing, start-up time and CPU use\n"
      "  --help             print this help and exit\n"
      "  --version          print the version and build date and exit\n"
      "keys:\n"
      "  Escape             end the show\n"
      "  Space (released)   cut an intro short or skip to the next part of the show\n"
      "exit status: 0 at the end of the show or on Escape, 1 when start-up fails, 2 for bad options\n";

std::string VersionLine()
{
    return std::string("quillmoor ") + QuillmoorVersion + " (built " + QuillmoorBuildDate + ")";
}

// A scale is one digit 1..4, so "--window 2" and "--window=2" both read, and
// an option that follows "--window" is never taken for its value.
static bool ReadScale(const char* s, int& scale)
{
    if (std::strlen(s) != 1 || s[0] < '1' || s[0] > '4')
        return false;
    scale = s[0] - '0';
    return true;
}

bool ParseViewerOptions(int argc, const char* const* argv, ViewerOptions& out, std::string& error)
{
    out = ViewerOptions {};
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "--window") == 0) {
            out.WindowScale = 1;
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0 && !ReadScale(argv[++i], out.WindowScale)) {
                error = std::string("bad window scale: ") + argv[i];
                return false;
            }
        } else if (std::strncmp(a, "--window=", 9) == 0) {
            if (!ReadScale(a + 9, out.WindowScale)) {
                error = std::string("bad window scale: ") + (a + 9);
                return false;
            }
        } else if (std::strcmp(a, "--stats") == 0) {
            out.Stats = true;
        } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            out.Help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            out.Version = true;
        } else {
            error = std::string("unknown option: ") + a;
            return false;
        }
    }
    return true;
}
