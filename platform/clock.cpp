// Millis(): the show's one clock. Before SyncClockToSound it is the device's
// monotonic clock. After it, the picture clock still advances with the
// monotonic clock (smooth between the output's reports), but it is held to
// the sound clock, the sound the listener has heard: when the two drift more
// than AlignToleranceMs apart, the picture clock is set to the sound clock,
// forwards at once, backwards never (it then stands until the sound catches
// up); a smaller gap is worn away by running the picture clock a little
// faster or slower. A stalled output (an underrun, a stopped process)
// therefore stops the picture, and a late output never leaves the music
// behind it.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/device/device.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/sound.h"

using RealClock = std::chrono::steady_clock;

// Gap between picture and sound clock that is not set right at once: half a
// frame at 60 Hz. Smaller gaps are the output's report jitter; larger ones
// are seen. A smaller gap is worn away instead, the picture clock running at
// most this much faster or slower than the monotonic clock until it is gone:
// a flash then lands where the sound is, not anywhere in the tolerance.
constexpr double AlignToleranceMs = 8.0;
constexpr double SlewPerMs = 0.05;

static const RealClock::time_point ProgramStart = RealClock::now(); // origin of the real-time figures
static double RealSlept = 0;                                        // real ms spent in SleepMs
static bool Following = false;                                      // SyncClockToSound has been called
static double PictureAnchor = 0;                                    // picture clock at the last alignment, ms
static double MonotonicAnchor = 0;                                  // DeviceMillis() then
static double LastMonotonic = 0;     // DeviceMillis() at the last read: the slew's time step
static double SoundOrigin = 0;       // picture clock when the sound took over
static double HeardOrigin = -1;      // DeviceAudioHeardMs() then; <0: no sound clock
static double LastMillis = 0;        // the last value given: the clock never goes back
static SoundClockFigures Figures {}; // for --stats
static bool PictureWasAhead = false; // the picture is held for a sound that stands still
static double HeldAtSound = 0;       // the sound clock when that hold began

// The sound clock (heard: DeviceAudioHeardMs) in the picture clock's terms,
// or NaN without one.
static double SoundClock(double heard)
{
    if (heard < 0 || HeardOrigin < 0)
        return std::nan("");
    return SoundOrigin + (heard - HeardOrigin);
}

// The clock restarts its relation to the sound: the output opened or closed.
static void Anchor(double now, double monotonic, double heard)
{
    PictureAnchor = now;
    MonotonicAnchor = LastMonotonic = monotonic;
    SoundOrigin = now;
    HeardOrigin = heard;
}

double RealMs() { return std::chrono::duration<double, std::milli>(RealClock::now() - ProgramStart).count(); }

void SleepMs(int64_t ms)
{
    double before = RealMs();
    DeviceSleep(ms);
    RealSlept += RealMs() - before;
}

double SleptMs() { return RealSlept; }

void SyncClockToSound()
{
    double monotonic = double(DeviceMillis());
    double now = Following ? std::max(LastMillis, PictureAnchor + (monotonic - MonotonicAnchor)) : monotonic;
    Following = true;
    LastMillis = now;
    Anchor(now, monotonic, DeviceAudioHeardMs());
}

int64_t Millis()
{
    if (!Following)
        return DeviceMillis(); // the device's own (tests set it at will)
    double monotonic = double(DeviceMillis());
    double picture = PictureAnchor + (monotonic - MonotonicAnchor);
    // Read once: the desktop's answer takes a lock and a median.
    double heard = DeviceAudioHeardMs();
    if ((heard >= 0) != (HeardOrigin >= 0)) // the output opened or closed under the show: continue from here
        Anchor(std::max(picture, LastMillis), monotonic, heard);
    double sound = SoundClock(heard);
    if (!std::isnan(sound)) {
        double gap = picture - sound;
        Figures.LargestGapMs = std::max(Figures.LargestGapMs, std::fabs(gap));
        // A hold lasts until the sound moves again, however many frames
        // and clock reads that takes: it is one alignment and one stall.
        if (PictureWasAhead && sound > HeldAtSound)
            PictureWasAhead = false;
        if (std::fabs(gap) > AlignToleranceMs) {
            bool ahead = gap > 0;
            if (!(ahead && PictureWasAhead)) {
                ++Figures.Realigned;
                if (ahead)
                    ++Figures.Stalls;
            }
            if (ahead && !PictureWasAhead)
                HeldAtSound = sound;
            PictureWasAhead = PictureWasAhead || ahead;
            PictureAnchor = std::max(sound, LastMillis);
            MonotonicAnchor = monotonic;
            picture = PictureAnchor;
        } else {
            double step = SlewPerMs * std::max(0.0, monotonic - LastMonotonic);
            double slew = std::clamp(gap, -step, step);
            PictureAnchor -= slew;
            picture -= slew;
        }
    }
    LastMonotonic = monotonic;
    LastMillis = std::max(LastMillis, picture);
    return int64_t(std::floor(LastMillis));
}

SoundClockFigures SoundClockReport()
{
    SoundClockFigures f = Figures;
    DeviceAudioCounts counts = DeviceAudioCountsSoFar();
    f.Underruns = counts.Underruns;
    f.OutputLosses = counts.Losses;
    f.OutputReopens = counts.Reopens;
    DeviceOutputDelay delay = DeviceOutputDelaySoFar();
    f.Output = delay.Name;
    f.DelayReports = delay.Reports;
    f.DelayFirstMs = delay.FirstMs;
    f.DelayLeastMs = delay.LeastMs;
    f.DelayMostMs = delay.MostMs;
    return f;
}
