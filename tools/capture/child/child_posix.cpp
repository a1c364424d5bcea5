// Child processes on POSIX systems: posix_spawnp, a pipe for the input, a
// temporary file for the error output.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/capture/child/child.h"

extern char** environ;

bool StartChild(const std::vector<std::string>& args, bool feed, ChildProcess& child)
{
    // A child that stops reading would otherwise end us with SIGPIPE in the
    // middle of a write, before any output could be finished or reported.
    signal(SIGPIPE, SIG_IGN);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Close-on-exec, or the child would inherit the writing end and never
    // see the end of its input.
    int fds[2] = { -1, -1 };
    if (feed && pipe2(fds, O_CLOEXEC) != 0)
        return false;
    child.ErrorLog = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feed)
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    if (child.ErrorLog)
        posix_spawn_file_actions_adddup2(&actions, fileno(child.ErrorLog), 2);
    // The child gets SIGPIPE back: ignoring it is our choice, not its.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (feed)
        close(fds[0]);
    if (rc != 0) {
        if (feed)
            close(fds[1]);
        if (child.ErrorLog)
            std::fclose(child.ErrorLog);
        child = ChildProcess {};
        return false;
    }
    child.Id = pid;
    child.Input = feed ? fds[1] : -1;
    return true;
}

bool WriteToChild(ChildProcess& child, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0 && child.Input >= 0) {
        ssize_t n = write(child.Input, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return size == 0;
}

bool FinishChild(ChildProcess& child, std::string& why)
{
    if (child.Input >= 0)
        close(child.Input);
    if (child.Id <= 0) {
        why = "never started";
        return false;
    }
    int status = 0;
    pid_t got;
    do
        got = waitpid(pid_t(child.Id), &status, 0);
    while (got < 0 && errno == EINTR);
    bool ok = got == pid_t(child.Id) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    why = LastTextLine(child.ErrorLog);
    if (!ok && why.empty())
        why = got != pid_t(child.Id) ? std::string("lost track of it")
            : WIFSIGNALED(status)    ? "ended by signal " + std::to_string(WTERMSIG(status))
                                     : "exit status " + std::to_string(WEXITSTATUS(status));
    if (child.ErrorLog)
        std::fclose(child.ErrorLog);
    child = ChildProcess {};
    return ok;
}
