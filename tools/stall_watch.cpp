// stall-watch: how long the machine keeps a thread that is ready to run from
// running. It sleeps 2 ms at a time at the highest priority it may take and
// prints every wake-up that came more than 5 ms late, as it happens:
//
//     WALL_SECONDS LATE_MS
//
// A sound server's threads and the show's audio thread wake the same way, so
// a stall seen here (the host lending the CPU to another guest, a burst of
// interrupts) held them back too. On a quiet machine it prints nothing.
// Runs until it is killed.
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

static double Seconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int main()
{
    const double sleepMs = 2.0, reportMs = 5.0;
    setpriority(PRIO_PROCESS, 0, -20); // as the show's audio thread asks; refused without the right, and then nice 0
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const timespec nap { 0, long(sleepMs * 1e6) };
    for (;;) {
        double before = Seconds(CLOCK_MONOTONIC);
        nanosleep(&nap, nullptr);
        double lateMs = (Seconds(CLOCK_MONOTONIC) - before) * 1000.0 - sleepMs;
        if (lateMs > reportMs)
            std::printf("%.3f %.1f\n", Seconds(CLOCK_REALTIME), lateMs);
    }
}
