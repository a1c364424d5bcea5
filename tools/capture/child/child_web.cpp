// Child processes under WebAssembly: there are none. The capture built for
// node reports --video as it would on a machine without ffmpeg; frames, the
// frame log and the sound are unaffected.
#include "tools/capture/child/child.h"

bool StartChild(const std::vector<std::string>&, bool, ChildProcess& child)
{
    child = ChildProcess {};
    return false;
}

bool WriteToChild(ChildProcess&, const void*, size_t size) { return size == 0; }

bool FinishChild(ChildProcess& child, std::string& why)
{
    child = ChildProcess {};
    why = "no programs can be started here";
    return false;
}
