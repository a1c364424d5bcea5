// What a viewer may ask of the desktop program on its command line. Without
// options the show opens full screen, as it always has.
#pragma once
#include <string>

struct ViewerOptions
{
    int WindowScale = 0;  // 0: full screen; 1..4: a window of 640 x 480 times this
    bool Stats = false;   // print playback figures when the program ends
    bool Help = false;    // print the usage and end
    bool Version = false; // print name, version and build date and end
};

// False on an unknown option or a bad value; `error` then says which.
bool ParseViewerOptions(int argc, const char* const* argv, ViewerOptions& out, std::string& error);

extern const char* const ViewerUsage; // usage, options and keys
std::string VersionLine();            // "quillmoor VERSION (built DATE)"
