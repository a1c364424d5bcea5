// The POSIX side of os.h: standard streams, signals, /proc, nanosleep,
// getrusage and the Xlib SDL opened.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>

#include "platform/os/os.h"

static void (*QuitHandler)() = nullptr;         // what a quit signal runs
static std::atomic<bool> QuitArrived { false }; // a quit signal has arrived: sleeps end early

// open returns the lowest free descriptor, and the ones below are open by
// then, so each call fills the gap it was made for.
void OsOpenStandardStreams()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

static void OnQuitSignal(int)
{
    QuitArrived = true;
    if (QuitHandler)
        QuitHandler();
}

void OsCatchQuitRequests(void (*onQuit)())
{
    QuitHandler = onQuit;
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    // A closed terminal asks as SIGTERM does, unless the program was started
    // to outlive it (nohup): an ignored SIGHUP stays ignored.
    if (std::signal(SIGHUP, OnQuitSignal) == SIG_IGN)
        std::signal(SIGHUP, SIG_IGN);
}

// SDL's message box on X11 is a child process that would outlive us: it is
// ended first. Only calls that are safe in a signal handler.
void OsEndNow(int status)
{
    char path[48] = "/proc/self/task/", digits[16];
    int n = 0, at = 16;
    for (pid_t pid = getpid(); pid > 0 && n < 15; pid /= 10)
        digits[n++] = char('0' + pid % 10);
    while (n > 0)
        path[at++] = digits[--n];
    for (const char* tail = "/children"; *tail;)
        path[at++] = *tail++;
    path[at] = 0;
    char list[256];
    ssize_t got = -1;
    if (int fd = open(path, O_RDONLY); fd >= 0) {
        got = read(fd, list, sizeof list);
        close(fd);
    }
    for (ssize_t i = 0, child = 0; i < got; i++) {
        if (list[i] >= '0' && list[i] <= '9')
            child = child * 10 + (list[i] - '0');
        else if (child > 0) {
            kill(pid_t(child), SIGTERM);
            child = 0;
        }
    }
    _exit(status);
}

void OsSleepMs(int64_t ms)
{
    if (ms <= 0)
        return;
    timespec left { time_t(ms / 1000), long(ms % 1000) * 1000000L };
    while (nanosleep(&left, &left) != 0 && errno == EINTR && !QuitArrived) { }
}

double OsProcessCpuMs()
{
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// Xlib is loaded by SDL (at run time in the static release), so its handler
// is set through the library SDL already opened.
void OsCatchDisplayLoss(int (*onLost)(void*))
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib)
        return;
    using Handler = int (*)(void*);
    if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler")))
        set(onLost);
    dlclose(xlib);
}

bool OsSoftwareAdapter() { return false; }

static int RealError = -1;        // standard error's own descriptor while it is held
static FILE* HeldError = nullptr; // what was written to it meanwhile

void OsHoldStandardError()
{
    if (RealError >= 0)
        return;
    std::fflush(stderr);
    if (!(HeldError = std::tmpfile()))
        return;
    RealError = dup(2);
    if (RealError < 0 || dup2(fileno(HeldError), 2) < 0) {
        if (RealError >= 0)
            close(RealError);
        RealError = -1;
        std::fclose(HeldError);
        HeldError = nullptr;
    }
}

void OsReleaseStandardError(bool show)
{
    if (RealError < 0)
        return;
    std::fflush(stderr);
    dup2(RealError, 2);
    close(RealError);
    RealError = -1;
    std::rewind(HeldError);
    char text[4096];
    for (size_t n; show && (n = std::fread(text, 1, sizeof text, HeldError)) > 0;)
        std::fwrite(text, 1, n, stderr);
    std::fflush(stderr);
    std::fclose(HeldError);
    HeldError = nullptr;
}

struct OsThread
{
    pthread_t Id;
    void (*Run)(void*);
    void* Argument;
};

static void* RunThread(void* thread)
{
    auto* t = static_cast<OsThread*>(thread);
    t->Run(t->Argument);
    return nullptr;
}

// pthread_create reports what std::thread would throw: a limit is an answer.
OsThread* OsStartThread(void (*run)(void*), void* argument, int stackBytes)
{
    auto* t = new (std::nothrow) OsThread { {}, run, argument };
    if (!t)
        return nullptr;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t(stackBytes));
    int failed = pthread_create(&t->Id, &attributes, RunThread, t);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete t;
        return nullptr;
    }
    return t;
}

void OsJoinThread(OsThread* thread)
{
    pthread_join(thread->Id, nullptr);
    delete thread;
}
