// The WebAssembly capture runs under node and cannot start other programs:
// starting ffmpeg fails here, and --video reports that as on a machine
// without ffmpeg. Frames, the frame log and the sound are unaffected.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const*, char* const*)
{
    return ENOSYS;
}
