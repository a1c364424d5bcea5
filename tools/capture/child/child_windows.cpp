// Child processes on Windows: CreateProcess with a pipe for the input and a
// temporary file for the error output, as the POSIX side does.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "tools/capture/child/child.h"

// A process id is not a handle, and a handle does not fit the id's long:
// the few children a run starts keep their handles here.
static struct
{
    long Id;
    HANDLE Process;
} Children[4]; // free where Process is null

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only where a quote follows them.
static void AppendQuoted(std::string& line, const std::string& arg)
{
    line += '"';
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        line.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        line += c;
    }
    line.append(2 * slashes, '\\');
    line += '"';
}

static HANDLE Inheritable(HANDLE h)
{
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return h;
}

// The C runtime opens files inheritable: a child would hold the capture's
// own outputs open (the frame log, the WAV) and their rename at the end
// would fail while it runs. Only what StartChild hands over is inherited.
static void KeepFilesFromChildren()
{
    for (int fd = 3; fd < 2048; fd++) {
        intptr_t h = _get_osfhandle(fd);
        if (h != -1)
            SetHandleInformation(HANDLE(h), HANDLE_FLAG_INHERIT, 0);
    }
}

bool StartChild(const std::vector<std::string>& args, bool feed, ChildProcess& child)
{
    std::string line;
    for (const std::string& a : args) {
        if (!line.empty())
            line += ' ';
        AppendQuoted(line, a);
    }
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (feed && !CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 20))
        return false;
    child.ErrorLog = std::tmpfile();
    KeepFilesFromChildren();
    STARTUPINFOA start {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = feed ? Inheritable(readEnd) : GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = child.ErrorLog ? Inheritable(HANDLE(_get_osfhandle(_fileno(child.ErrorLog))))
                                     : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info {};
    int free = 0;
    while (free < 4 && Children[free].Process)
        free++;
    bool started = free < 4
        && CreateProcessA(
            nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &start, &info);
    if (feed)
        CloseHandle(readEnd);
    if (child.ErrorLog) // the next child must not hold this one's log
        SetHandleInformation(HANDLE(_get_osfhandle(_fileno(child.ErrorLog))), HANDLE_FLAG_INHERIT, 0);
    if (!started) {
        if (feed)
            CloseHandle(writeEnd);
        if (child.ErrorLog)
            std::fclose(child.ErrorLog);
        child = ChildProcess {};
        return false;
    }
    CloseHandle(info.hThread);
    Children[free] = { long(info.dwProcessId), info.hProcess };
    child.Id = long(info.dwProcessId);
    child.Input = feed ? _open_osfhandle(intptr_t(writeEnd), _O_WRONLY | _O_BINARY) : -1;
    return true;
}

bool WriteToChild(ChildProcess& child, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0 && child.Input >= 0) {
        unsigned part = size > (1u << 30) ? 1u << 30 : unsigned(size);
        int n = _write(child.Input, p, part);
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
        _close(child.Input);
    int slot = 0;
    while (slot < 4 && !(Children[slot].Process && Children[slot].Id == child.Id))
        slot++;
    if (child.Id <= 0 || slot == 4) {
        why = "never started";
        return false;
    }
    HANDLE process = Children[slot].Process;
    DWORD status = 1;
    bool waited = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
    CloseHandle(process);
    Children[slot] = { 0, nullptr };
    bool ok = waited && status == 0;
    why = LastTextLine(child.ErrorLog);
    if (!ok && why.empty())
        why = waited ? "exit status " + std::to_string(status) : std::string("lost track of it");
    if (child.ErrorLog)
        std::fclose(child.ErrorLog);
    child = ChildProcess {};
    return ok;
}
