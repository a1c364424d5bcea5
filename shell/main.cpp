// The show on the desktop. Options only add to it (a window, figures, help);
// without them it plays full screen as it always has.
#include <cstdio>

#include "platform/process.h"
#include "shell/program.h"
#include "shell/viewer_options.h"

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
        return 0;
    }
    if (options.Version) {
        std::puts(VersionLine().c_str());
        return 0;
    }
    return QuillmoorMain(options);
}
