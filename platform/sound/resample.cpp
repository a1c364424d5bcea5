// Windowed-sinc polyphase resampler: any source rate to 44100 Hz. Each output
// sample is a dot product of a row of precomputed filter taps with the input
// around its position, so 22050 -> 44100 is two rows of taps and no per-sample
// trigonometry. SDL's converter is not used: it drops the last buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

#include "platform/sound/resample.h"
#include "platform/sound/mixer.h"

namespace {

constexpr double Cutoff = 0.91;      // pass band edge, as a share of the lower rate's Nyquist frequency
constexpr double ZeroCrossings = 28; // sinc lobes kept on each side of the centre
constexpr double KaiserBeta = 8.0;   // window shape: about 80 dB of stop-band rejection
constexpr int64_t MaxPhases = 4096;  // rational ratios with more phases use this grid
constexpr double Pi = 3.14159265358979323846;
// The playing converter reads one run of output frames at a time from a
// window on its own stack: RangeChunk outputs need at most RangeChunk source
// frames plus one row of taps, and only filters of at most MaxPlayingTaps
// taps play that way.
constexpr int64_t RangeChunk = 512;
constexpr int MaxPlayingTaps = 128;

using Vec4 = float __attribute__((vector_size(16)));

struct Filter
{
    int64_t Up = 1, Down = 1;        // output / input = Up / Down in lowest terms
    int64_t Phases = 1;              // rows of Coefficients
    int64_t Half = 0;                // input samples of reach before the output position
    int Taps = 0;                    // per row, a multiple of 8
    double Cut = 0;                  // low-pass cutoff, cycles per input sample
    std::vector<float> Coefficients; // Phases x Taps
    std::vector<uint8_t> Built;      // rows made so far, where they are made on first use
};

double BesselI0(double x)
{
    // Power series; converges fast for the arguments a Kaiser window uses.
    double sum = 1.0, term = 1.0, q = x * x / 4.0;
    for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
        term *= q / (double(k) * k);
        sum += term;
    }
    return sum;
}

// Low-pass with cutoff fcut (cycles per input sample), Kaiser-windowed to
// +-halfWidth input samples; tau is the distance from the output position.
double Kernel(double tau, double fcut, double halfWidth)
{
    double x = tau / halfWidth;
    if (std::fabs(x) >= 1.0)
        return 0.0;
    static const double WindowPeak = BesselI0(KaiserBeta); // the same for every tap
    double window = BesselI0(KaiserBeta * std::sqrt(1.0 - x * x)) / WindowPeak;
    double a = 2.0 * fcut * tau;
    double sinc = a == 0.0 ? 1.0 : std::sin(Pi * a) / (Pi * a);
    return 2.0 * fcut * sinc * window;
}

// Row p of the taps: the windowed sinc at that phase, scaled to exact unity
// gain at DC.
void BuildRow(Filter& f, int64_t p)
{
    float* row = &f.Coefficients[size_t(p) * size_t(f.Taps)];
    double phase = double(p) / double(f.Phases), sum = 0.0;
    for (int j = 0; j < f.Taps; ++j) {
        // Tap j reads input sample n - Half + 1 + j for output position n + phase.
        double k = Kernel(phase + double(f.Half - 1 - j), f.Cut, double(f.Half));
        row[j] = float(k);
        sum += k;
    }
    for (int j = 0; j < f.Taps; ++j)
        row[j] = float(row[j] / sum);
    f.Built[size_t(p)] = 1;
}

void BuildEveryRow(Filter& f)
{
    for (int64_t p = 0; p < f.Phases; ++p)
        BuildRow(f, p);
}

// The filter's shape, with no rows made yet: a rate sharing no factor with
// 44100 has 4096 rows of 270-odd taps, a tenth of a second to make, of which
// a sound of a few frames reads a handful (BuildRow on first use); the
// playing converter makes every row once it knows it serves (BuildEveryRow).
Filter MakeFilter(int64_t rate)
{
    Filter f;
    int64_t g = std::gcd(rate, int64_t(OutputRate));
    f.Up = OutputRate / g;
    f.Down = rate / g;
    // Up-sampling keeps the source band; down-sampling must also cut what
    // the output cannot hold.
    f.Cut = 0.5 * std::min(1.0, double(f.Up) / double(f.Down)) * Cutoff;
    f.Half = int64_t(std::ceil(ZeroCrossings / (2.0 * f.Cut)));
    f.Taps = int((2 * f.Half + 7) / 8 * 8);
    f.Phases = std::min(f.Up, MaxPhases);
    f.Coefficients.resize(size_t(f.Phases) * size_t(f.Taps));
    f.Built.assign(size_t(f.Phases), 0);
    return f;
}

int16_t ToSample(float v)
{
    float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
    return int16_t(std::lrint(scaled)); // nearest, halves to even
}

// Gives the channel Half zeros in front and enough behind for the last row,
// in place: a copy of the music's channels would cost 35 MB more at start-up.
void PadInPlace(std::vector<float>& channel, const Filter& f)
{
    channel.insert(channel.begin(), size_t(f.Half), 0.0f);
    channel.resize(channel.size() + size_t(f.Taps) + 2, 0.0f);
}

float Dot(const float* x, const float* c, int taps)
{
    // Two four-lane accumulators; loads go through memcpy as rows and
    // input positions are not 16-byte aligned.
    Vec4 a0 = { 0, 0, 0, 0 }, a1 = { 0, 0, 0, 0 };
    for (int j = 0; j < taps; j += 8) {
        Vec4 x0, x1, c0, c1;
        std::memcpy(&x0, x + j, 16);
        std::memcpy(&x1, x + j + 4, 16);
        std::memcpy(&c0, c + j, 16);
        std::memcpy(&c1, c + j + 4, 16);
        a0 += x0 * c0;
        a1 += x1 * c1;
    }
    Vec4 a = a0 + a1;
    return (a[0] + a[1]) + (a[2] + a[3]);
}

// sums[i] = row p of the taps against input[i] onwards, for i < count: each
// tap is one long multiply-add down the input, which the compiler vectorises.
void SumRow(const Filter& f, int64_t p, const float* input, int64_t count, float* sums)
{
    std::fill(sums, sums + count, 0.0f);
    const float* row = &f.Coefficients[size_t(p) * size_t(f.Taps)];
    // Four taps per pass so each sum is loaded and stored a quarter as often.
    for (int j = 0; j < f.Taps; j += 4) {
        const float c0 = row[j], c1 = row[j + 1], c2 = row[j + 2], c3 = row[j + 3];
        const float* __restrict x = input + j;
        float* __restrict acc = sums;
        for (int64_t i = 0; i < count; ++i)
            acc[i] += c0 * x[i] + c1 * x[i + 1] + c2 * x[i + 2] + c3 * x[i + 3];
    }
}

} // namespace

namespace {

// The output rate already: each sample is only rounded to 16 bits.
void CopyAtOutputRate(const std::vector<float>& left, const std::vector<float>& second, std::vector<int16_t>& out)
{
    out.resize(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = ToSample(left[i]);
        out[2 * i + 1] = ToSample(second[i]);
    }
}

// Any other ratio: one dot product per output sample, rows made on first use.
void ResampleAnyRatio(std::vector<float>& left, std::vector<float>& right, int64_t rate, std::vector<int16_t>& out)
{
    bool mono = right.empty();
    Filter f = MakeFilter(rate);
    int64_t frames = int64_t(left.size());
    int64_t outFrames = (frames * f.Up + f.Down - 1) / f.Down; // covers the whole source
    out.resize(size_t(outFrames) * 2);
    PadInPlace(left, f);
    if (!mono)
        PadInPlace(right, f);
    for (int64_t k = 0; k < outFrames; ++k) {
        // Output k sits at input position k x Down / Up = n + rem / Up.
        int64_t position = k * f.Down;
        int64_t n = position / f.Up, rem = position % f.Up, p = rem;
        if (f.Phases != f.Up) {
            p = (rem * f.Phases + f.Up / 2) / f.Up;
            if (p == f.Phases) {
                p = 0;
                ++n;
            }
        }
        if (!f.Built[size_t(p)])
            BuildRow(f, p);
        const float* row = &f.Coefficients[size_t(p) * size_t(f.Taps)];
        out[size_t(2 * k)] = ToSample(Dot(&left[size_t(n + 1)], row, f.Taps));
        out[size_t(2 * k + 1)] = mono ? out[size_t(2 * k)] : ToSample(Dot(&right[size_t(n + 1)], row, f.Taps));
    }
}

} // namespace

// Three ways, by rate: a copy at the output rate; whole-number up-sampling
// through the converter that also serves a sound while it plays (so both give
// the same bits); the general resampler for everything else.
bool ConvertToOutput(std::vector<float>& left, std::vector<float>& right, int64_t rate, std::vector<int16_t>& out)
{
    out.clear();
    if (rate < 1 || rate > MaxSourceRate || (!right.empty() && right.size() != left.size()))
        return false;
    if (rate == OutputRate) {
        CopyAtOutputRate(left, right.empty() ? left : right, out);
        return true;
    }
    if (auto source = MakeResampleSource(left, right, rate)) {
        out.resize(size_t(ResampledFrames(*source)) * 2);
        ResampleRange(*source, 0, ResampledFrames(*source), out.data());
        return true;
    }
    ResampleAnyRatio(left, right, rate, out);
    return true;
}

// ---- conversion while playing ------------------------------------------------

struct ResampleSource
{
    Filter Kernel;                 // whole-number up-sampling only
    bool Mono = false;             // one channel, played on both sides
    int64_t Frames = 0;            // output frames, as ConvertToOutput would make
    SourceCalls Calls;             // reads source frames into a window
    std::shared_ptr<void> Context; // what the calls read from
};

std::shared_ptr<const ResampleSource> MakeStreamedSource(
    int64_t rate, int64_t sourceFrames, bool mono, SourceCalls calls, std::shared_ptr<void> context)
{
    if (rate < 1 || rate >= OutputRate || OutputRate % rate != 0 || sourceFrames < 0)
        return nullptr;
    auto source = std::make_shared<ResampleSource>();
    source->Kernel = MakeFilter(rate);
    if (source->Kernel.Taps > MaxPlayingTaps)
        return nullptr; // more than the playing converter's window holds
    // Below 11 Hz the whole-number factor exceeds the table's rows (a rate of
    // 10 Hz would need 4410): those go the general way, which rounds phases.
    if (source->Kernel.Phases != source->Kernel.Up)
        return nullptr;
    BuildEveryRow(source->Kernel);
    source->Mono = mono;
    source->Frames = sourceFrames * source->Kernel.Up;
    source->Calls = calls;
    source->Context = std::move(context);
    return source;
}

namespace {

// A sound decoded whole at load: its two channels as they came.
struct HeldChannels
{
    std::vector<float> Left, Right; // Right empty for mono
};

// Reads held channels, with the zeros ConvertToOutput pads around the sound
// (Half in front, the rest behind) written as zeros here.
void ReadHeld(void* context, int64_t first, int64_t count, float* left, float* right)
{
    auto& held = *static_cast<HeldChannels*>(context);
    int64_t size = int64_t(held.Left.size());
    for (int64_t i = 0; i < count; ++i) {
        int64_t k = first + i;
        bool inside = k >= 0 && k < size;
        left[i] = inside ? held.Left[size_t(k)] : 0.0f;
        if (right)
            right[i] = inside ? held.Right[size_t(k)] : 0.0f;
    }
}

} // namespace

std::shared_ptr<const ResampleSource> MakeResampleSource(
    std::vector<float>& left, std::vector<float>& right, int64_t rate)
{
    if (!right.empty() && right.size() != left.size())
        return nullptr; // MakeStreamedSource judges the rate
    auto held = std::make_shared<HeldChannels>();
    SourceCalls calls;
    calls.Fetch = ReadHeld;
    auto source = MakeStreamedSource(rate, int64_t(left.size()), right.empty(), calls, held);
    if (source) {
        held->Left = std::move(left);
        held->Right = std::move(right);
    }
    return source;
}

int64_t ResampledFrames(const ResampleSource& source)
{
    if (!source.Calls.Length)
        return source.Frames;
    return std::min(source.Frames, source.Calls.Length(source.Context.get()) * source.Kernel.Up);
}

// The first source frame output frame `first` reads: its window's start.
static int64_t WindowStart(const Filter& f, int64_t first) { return first / f.Up + 1 - f.Half; }

bool PrepareRange(const ResampleSource& source, int64_t first, bool decodeAhead)
{
    return !source.Calls.Prepare
        || source.Calls.Prepare(source.Context.get(), std::max<int64_t>(0, WindowStart(source.Kernel, first)), decodeAhead);
}

namespace {

// Whole-number up-sampling (Down = 1, as 22050 -> 44100): output L m + p is
// row p against source samples m + 1 - Half onwards; `window` holds the
// source from mFirst + 1 - Half on. Writes out[0], out[2], ... for output
// frames first .. first + count - 1.
void UpsampleWindow(const Filter& f, const float* window, int64_t mFirst, int64_t first, int64_t count, int16_t* out)
{
    const int64_t up = f.Up;
    float sums[RangeChunk];
    int64_t mLast = (first + count - 1) / up;
    for (int64_t p = 0; p < up; ++p) {
        // The m with mFirst <= m <= mLast whose output up m + p lies in the run.
        int64_t m0 = up * mFirst + p >= first ? mFirst : mFirst + 1;
        int64_t m1 = up * mLast + p < first + count ? mLast : mLast - 1;
        if (m1 < m0)
            continue;
        SumRow(f, p, window + (m0 - mFirst), m1 - m0 + 1, sums);
        for (int64_t m = m0; m <= m1; ++m)
            out[2 * (up * m + p - first)] = ToSample(sums[m - m0]);
    }
}

} // namespace

void ResampleRange(const ResampleSource& source, int64_t first, int64_t count, int16_t* out)
{
    const Filter& f = source.Kernel;
    float left[RangeChunk + MaxPlayingTaps], right[RangeChunk + MaxPlayingTaps];
    for (int64_t done = 0; done < count; done += RangeChunk) {
        int64_t n = std::min(RangeChunk, count - done), at = first + done;
        int16_t* o = out + 2 * done;
        int64_t mFirst = at / f.Up, mLast = (at + n - 1) / f.Up;
        int64_t reach = mLast - mFirst + int64_t(f.Taps);
        source.Calls.Fetch(source.Context.get(), WindowStart(f, at), reach, left, source.Mono ? nullptr : right);
        UpsampleWindow(f, left, mFirst, at, n, o);
        if (source.Mono) {
            for (int64_t k = 0; k < n; ++k)
                o[2 * k + 1] = o[2 * k];
        } else {
            UpsampleWindow(f, right, mFirst, at, n, o + 1);
        }
    }
}
