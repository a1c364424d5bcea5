// The show on the desktop. Options only add to it (a window, figures, help);
// without them it plays full screen as it always has.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "shell/program.h"
#include "shell/viewer_options.h"

// --help and --version are all the program does then: what a full disk or
// a closed pipe took from them is said on standard error, with status 1.
static int Answered()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(
        stderr, "quillmoor: cannot write to standard output: %s\n", errno ? std::strerror(errno) : "write failed");
    return 1;
}

int main(int argc, char** argv)
{
    StartProcess();
    ViewerOptions options;
    std::string error;
    if (!ParseViewerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quillmoor: %s\n%s", error.c_str(), ViewerUsage);
        return 2;
    }
    if (options.Help) {
        std::fputs(ViewerUsage, stdout);
        return Answered();
    }
    if (options.Version) {
        std::puts(VersionLine().c_str());
        return Answered();
    }
    return QuillmoorMain(options);
}
