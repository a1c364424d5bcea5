// The Windows side of os.h: console control events, process times, the
// console of the shell that started us, and the Direct3D adapter's name.
#include <windows.h>
#include <dxgi.h>

#include <cstdio>
#include <new>

#include "platform/os/os.h"

static void (*QuitHandler)() = nullptr; // what a console control event runs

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

// Not done here: closed standard streams handing their descriptors to later
// files were found and tested on POSIX systems only.
void OsOpenStandardStreams() { }

static BOOL WINAPI OnConsoleEvent(DWORD)
{
    if (QuitHandler)
        QuitHandler();
    return TRUE;
}

void OsCatchQuitRequests(void (*onQuit)())
{
    (void)ConsoleAttached;
    QuitHandler = onQuit;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// The message box is the program's own window here: there is no child to
// end. TerminateProcess ends at once, whatever thread holds the loader lock.
void OsEndNow(int status)
{
    TerminateProcess(GetCurrentProcess(), UINT(status));
    for (;;)
        Sleep(INFINITE);
}

// Console events arrive on a thread of their own and do not wake a Sleep:
// the settle runs its course.
void OsSleepMs(int64_t ms)
{
    if (ms > 0)
        Sleep(DWORD(ms));
}

double OsProcessCpuMs()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e4; };
    return ms(user) + ms(kernel);
}

void OsCatchDisplayLoss(int (*)(void*)) { }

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
    if (create && create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)) == S_OK
        && factory->EnumAdapters1(0, &adapter) == S_OK) {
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

// A GUI program's libraries write nothing a viewer sees on standard error.
void OsHoldStandardError() { }
void OsReleaseStandardError(bool) { }

struct OsThread
{
    HANDLE Handle;
    void (*Run)(void*);
    void* Argument;
};

static DWORD WINAPI RunThread(void* thread)
{
    auto* t = static_cast<OsThread*>(thread);
    t->Run(t->Argument);
    return 0;
}

OsThread* OsStartThread(void (*run)(void*), void* argument, int stackBytes)
{
    auto* t = new (std::nothrow) OsThread { nullptr, run, argument };
    if (!t)
        return nullptr;
    t->Handle = CreateThread(nullptr, SIZE_T(stackBytes), RunThread, t, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!t->Handle) {
        delete t;
        return nullptr;
    }
    return t;
}

void OsJoinThread(OsThread* thread)
{
    WaitForSingleObject(thread->Handle, INFINITE);
    CloseHandle(thread->Handle);
    delete thread;
}
