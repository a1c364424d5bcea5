// The Windows side of os.h: console control events, sleep, process times,
// the console of the shell that started us, and the Direct3D adapter's kind.
#include <windows.h>
#include <dxgi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/os.h"

static std::atomic<bool> QuitAsked{false}; // Ctrl+C, Ctrl+Break or a closing console arrived
static std::atomic<bool> MessageUp{false}; // a message box is up
static HANDLE QuitWake = nullptr;          // set with QuitAsked, so a sleep ends early

// A GUI-subsystem program starts with no console: --help, --version and
// --stats would print nowhere. Each of standard output and error that is
// not redirected to a file or a pipe writes to the console of the shell
// that started the program, if there is one. Runs before main.
static bool Redirected(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    if (!h || h == INVALID_HANDLE_VALUE)
        return false;
    DWORD type = GetFileType(h);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

static bool AttachParentConsole()
{
    bool out = Redirected(STD_OUTPUT_HANDLE), err = Redirected(STD_ERROR_HANDLE);
    if ((out && err) || GetConsoleWindow() || !AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
    return true;
}

static const bool ConsoleAttached = AttachParentConsole(); // output now reaches the parent's console

static BOOL WINAPI OnConsoleEvent(DWORD)
{
    // The message box is the program's own window here: there is no child
    // to end, and TerminateProcess ends at once whatever thread holds a lock.
    if (MessageUp)
        TerminateProcess(GetCurrentProcess(), 1);
    QuitAsked = true;
    if (QuitWake)
        SetEvent(QuitWake);
    return TRUE;
}

void OsStartProcess()
{
    (void)ConsoleAttached;
    // A GUI program has no standard handles to repair: the C runtime's
    // streams simply write nowhere until a console is attached.
    QuitWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool OsQuitRequested() { return QuitAsked; }

void OsMessageShowing(bool showing)
{
    MessageUp = showing;
    if (showing && QuitAsked)
        TerminateProcess(GetCurrentProcess(), 1);
}

// The event the control handler sets cuts the wait short.
void OsSleepMs(int64_t ms)
{
    if (ms <= 0)
        return;
    if (QuitWake)
        WaitForSingleObject(QuitWake, DWORD(ms));
    else
        Sleep(DWORD(ms));
}

double OsCpuMs()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return -1;
    auto ms = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e4; };
    return ms(user) + ms(kernel);
}

void OsCatchDisplayLoss(int (*)(void*)) {}

// The primary adapter, which SDL's Direct3D renderers use. Microsoft's own
// vendor id is its basic render driver or WARP: Direct3D drawn by the CPU.
// dxgi.dll is opened here, not imported: SDL opens its renderers the same way.
bool OsSoftwareAdapter()
{
    HMODULE dxgi = LoadLibraryA("dxgi.dll");
    if (!dxgi)
        return false;
    using Create = HRESULT(WINAPI*)(REFIID, void**);
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    IDXGIFactory1* factory = nullptr;
    IDXGIAdapter1* adapter = nullptr;
    bool software = false;
    if (create && create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)) == S_OK &&
        factory->EnumAdapters1(0, &adapter) == S_OK) {
        DXGI_ADAPTER_DESC1 desc;
        if (adapter->GetDesc1(&desc) == S_OK)
            software = desc.VendorId == 0x1414 || (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE);
        adapter->Release();
    }
    if (factory)
        factory->Release();
    FreeLibrary(dxgi);
    return software;
}
