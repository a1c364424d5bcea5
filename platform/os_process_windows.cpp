// Child processes in the Windows build: none. The capture's --video is its
// only use, and the Windows capture exists for the tests, which compare its
// PNG frames, frame log and WAV with Linux's; ffmpeg for Windows is neither
// built nor tested here, so --video says it is not available rather than
// offer a path nothing exercises.
#include "platform/process.h"

bool CanStartChildren() { return false; }

bool StartChild(const std::vector<std::string>&, bool, ChildProcess& child)
{
    child = ChildProcess{};
    return false;
}

bool WriteToChild(ChildProcess&, const void*, size_t) { return false; }

bool FinishChild(ChildProcess& child, std::string& why)
{
    why = "never started";
    child = ChildProcess{};
    return false;
}
