// Windowed-sinc polyphase resampler: any source rate to 44100 Hz. Each output
// sample is a dot product of a row of precomputed filter taps with the input
// around its position, so 22050 -> 44100 is two rows of taps and no per-sample
// trigonometry. SDL's converter is not used: it drops the last buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>

#include "platform/resample.h"
#include "platform/sound_store.h"

namespace {

constexpr double Cutoff = 0.91;      // pass band edge, as a share of the lower rate's Nyquist frequency
constexpr double ZeroCrossings = 28; // sinc lobes kept on each side of the centre
constexpr double KaiserBeta = 8.0;   // window shape: about 80 dB of stop-band rejection
constexpr int64_t MaxPhases = 4096;  // rational ratios with more phases use this grid
constexpr double Pi = 3.14159265358979323846;

using Vec4 = float __attribute__((vector_size(16)));

struct Filter
{
    int64_t Up = 1, Down = 1;        // output / input = Up / Down in lowest terms
    int64_t Phases = 1;              // rows of Coefficients
    int64_t Half = 0;                // input samples of reach before the output position
    int Taps = 0;                    // per row, a multiple of 8
    std::vector<float> Coefficients; // Phases x Taps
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
    double window = BesselI0(KaiserBeta * std::sqrt(1.0 - x * x)) / BesselI0(KaiserBeta);
    double a = 2.0 * fcut * tau;
    double sinc = a == 0.0 ? 1.0 : std::sin(Pi * a) / (Pi * a);
    return 2.0 * fcut * sinc * window;
}

Filter MakeFilter(int64_t rate)
{
    Filter f;
    int64_t g = std::gcd(rate, int64_t(OutputRate));
    f.Up = OutputRate / g;
    f.Down = rate / g;
    // Up-sampling keeps the source band; down-sampling must also cut what
    // the output cannot hold.
    double fcut = 0.5 * std::min(1.0, double(f.Up) / double(f.Down)) * Cutoff;
    f.Half = int64_t(std::ceil(ZeroCrossings / (2.0 * fcut)));
    f.Taps = int((2 * f.Half + 7) / 8 * 8);
    f.Phases = std::min(f.Up, MaxPhases);
    f.Coefficients.resize(size_t(f.Phases) * size_t(f.Taps));
    for (int64_t p = 0; p < f.Phases; ++p) {
        float* row = &f.Coefficients[size_t(p) * size_t(f.Taps)];
        double phase = double(p) / double(f.Phases), sum = 0.0;
        for (int j = 0; j < f.Taps; ++j) {
            // Tap j reads input sample n - Half + 1 + j for output position n + phase.
            double k = Kernel(phase + double(f.Half - 1 - j), fcut, double(f.Half));
            row[j] = float(k);
            sum += k;
        }
        for (int j = 0; j < f.Taps; ++j)
            row[j] = float(row[j] / sum); // exact unity gain at DC for every phase
    }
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

void Free(std::vector<float>& channel) { std::vector<float>().swap(channel); }

float Dot(const float* x, const float* c, int taps)
{
    // Two four-lane accumulators; loads go through memcpy as rows and
    // input positions are not 16-byte aligned.
    Vec4 a0 = {0, 0, 0, 0}, a1 = {0, 0, 0, 0};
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

// sums[i] = row p of the taps against x[i] onwards, for i < count. The one
// place the whole-number path does arithmetic, so converting a sound at load
// and converting a stretch of it while it plays give the same bits.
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

// Whole-number up-sampling (Down = 1, as 22050 -> 44100): output L m + p is
// row p against inputs m + 1 onwards, so for a block of m each tap is one
// long multiply-add down the input, which the compiler vectorises.
void UpsampleWhole(const Filter& f, const std::vector<float>& padded, int64_t outFrames, int16_t* out)
{
    constexpr int64_t Block = 1024;
    float sums[Block]; // one block of outputs, on this thread's stack
    const int64_t up = f.Up;
    for (int64_t m0 = 0; m0 * up < outFrames; m0 += Block) {
        for (int64_t p = 0; p < up; ++p) {
            int64_t count = std::min(Block, (outFrames - p + up - 1) / up - m0);
            if (count <= 0)
                continue;
            SumRow(f, p, &padded[size_t(m0 + 1)], count, sums);
            for (int64_t i = 0; i < count; ++i)
                out[2 * (up * (m0 + i) + p)] = ToSample(sums[i]);
        }
    }
}

} // namespace

bool ConvertToOutput(std::vector<float>& left, std::vector<float>& right, int64_t rate,
                     std::vector<int16_t>& out)
{
    out.clear();
    if (rate < 1 || rate > MaxSourceRate || (!right.empty() && right.size() != left.size()))
        return false;
    bool mono = right.empty();
    const std::vector<float>& second = mono ? left : right;
    int64_t frames = int64_t(left.size());
    if (rate == OutputRate) {
        out.resize(size_t(frames) * 2);
        for (int64_t i = 0; i < frames; ++i) {
            out[size_t(2 * i)] = ToSample(left[size_t(i)]);
            out[size_t(2 * i + 1)] = ToSample(second[size_t(i)]);
        }
        return true;
    }
    Filter f = MakeFilter(rate);
    int64_t outFrames = (frames * f.Up + f.Down - 1) / f.Down; // covers the whole source
    out.resize(size_t(outFrames) * 2);
    PadInPlace(left, f);
    if (!mono)
        PadInPlace(right, f);
    const std::vector<float>& paddedLeft = left;
    const std::vector<float>& paddedRight = right;
    if (f.Down == 1) {
        // The channels are independent: the right one converts on a second
        // thread, which halves the music's share of start-up.
        std::thread second;
        if (!mono)
            second = std::thread([&] { UpsampleWhole(f, paddedRight, outFrames, out.data() + 1); });
        UpsampleWhole(f, paddedLeft, outFrames, out.data());
        if (second.joinable())
            second.join();
        Free(left);
        Free(right);
        if (mono) {
            for (int64_t k = 0; k < outFrames; ++k)
                out[size_t(2 * k + 1)] = out[size_t(2 * k)];
        }
        return true;
    }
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
        const float* row = &f.Coefficients[size_t(p) * size_t(f.Taps)];
        float l = Dot(&paddedLeft[size_t(n + 1)], row, f.Taps);
        out[size_t(2 * k)] = ToSample(l);
        out[size_t(2 * k + 1)] = mono ? out[size_t(2 * k)] : ToSample(Dot(&paddedRight[size_t(n + 1)], row, f.Taps));
    }
    return true;
}

// ---- conversion while playing ------------------------------------------------

// A channel as decoded: one stretch, or two when it was decoded in halves.
struct SourceChannel
{
    std::vector<float> Head, Tail;
};

struct ResampleSource
{
    Filter Taps;                     // whole-number up-sampling only
    SourceChannel Left, Right;       // the source, not padded; Right empty for mono
    int64_t SourceFrames = 0;        // per channel
    int64_t Frames = 0;              // output frames, as ConvertToOutput would make
};

std::shared_ptr<const ResampleSource> MakeResampleSource(std::vector<float>& left, std::vector<float>& right,
                                                         int64_t rate, std::vector<float>* leftTail,
                                                         std::vector<float>* rightTail)
{
    size_t tail = leftTail ? leftTail->size() : 0;
    size_t rightTailSize = rightTail ? rightTail->size() : 0;
    if (rate < 1 || rate >= OutputRate || OutputRate % rate != 0 ||
        (!right.empty() && (right.size() != left.size() || rightTailSize != tail)) || (right.empty() && rightTailSize))
        return nullptr;
    auto source = std::make_shared<ResampleSource>();
    source->Taps = MakeFilter(rate);
    if (source->Taps.Taps > 128)
        return nullptr; // more than the playing converter's window holds
    source->SourceFrames = int64_t(left.size() + tail);
    source->Frames = source->SourceFrames * source->Taps.Up;
    source->Left.Head = std::move(left);
    source->Right.Head = std::move(right);
    if (leftTail)
        source->Left.Tail = std::move(*leftTail);
    if (rightTail)
        source->Right.Tail = std::move(*rightTail);
    return source;
}

int64_t ResampledFrames(const ResampleSource& source) { return source.Frames; }

namespace {

// Sources of one channel from `first` on, with the zeros ConvertToOutput pads
// around the sound (Half in front, the rest behind) written as zeros here.
void CopyWindow(const SourceChannel& channel, int64_t first, int64_t count, float* out)
{
    int64_t head = int64_t(channel.Head.size()), size = head + int64_t(channel.Tail.size());
    for (int64_t i = 0; i < count; ++i) {
        int64_t k = first + i;
        out[i] = k < 0 || k >= size ? 0.0f : k < head ? channel.Head[size_t(k)] : channel.Tail[size_t(k - head)];
    }
}

// Output frames first .. first + count - 1 of one channel into out[0], out[2], ...
// As UpsampleWhole: output L m + p is row p against padded inputs m + 1 onwards,
// that is source samples m + 1 - Half onwards. count is at most RangeChunk.
constexpr int64_t RangeChunk = 512;
void UpsampleChannelRange(const Filter& f, const SourceChannel& channel, int64_t first, int64_t count,
                          int16_t* out)
{
    const int64_t up = f.Up;
    float window[RangeChunk + 128]; // inputs for every m of the run, plus one row of taps
    float sums[RangeChunk];
    int64_t mFirst = first / up, mLast = (first + count - 1) / up;
    CopyWindow(channel, mFirst + 1 - f.Half, mLast - mFirst + int64_t(f.Taps), window);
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
    const Filter& f = source.Taps;
    bool mono = source.Right.Head.empty();
    for (int64_t done = 0; done < count; done += RangeChunk) {
        int64_t n = std::min(RangeChunk, count - done);
        int16_t* o = out + 2 * done;
        UpsampleChannelRange(f, source.Left, first + done, n, o);
        if (mono) {
            for (int64_t k = 0; k < n; ++k)
                o[2 * k + 1] = o[2 * k];
        } else {
            UpsampleChannelRange(f, source.Right, first + done, n, o + 1);
        }
    }
}
