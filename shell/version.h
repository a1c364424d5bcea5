// Written into the build from the VERSION file and the build date (see
// CMakeLists.txt), so every executable reports the same version.
#pragma once

extern const char* const QuillmoorVersion;
extern const char* const QuillmoorBuildDate;
