// Level measures for checking the soundtrack: how far the low end rises at a
// hit, and the integrated loudness of the whole mix (ITU-R BS.1770: K-weighted,
// 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU under the ungated mean).
#include <algorithm>
#include <cmath>

#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/synth.h"

namespace {

// A sample of one channel, full scale = 1.
float SampleAt(const Pcm& pcm, size_t frame, int channel)
{
    return float(pcm.Samples[frame * size_t(pcm.Channels) + size_t(channel)]) * (1.0f / 32768.0f);
}

// Mean square of v[from, to).
double MeanSquare(const std::vector<float>& v, size_t from, size_t to)
{
    double e = 0;
    for (size_t i = from; i < to; i++)
        e += double(v[i]) * v[i];
    return to > from ? e / double(to - from) : 0.0;
}

// The two stages of the K-weighting at any rate, by the bilinear transform of
// the standard's analogue stages (a shelf and a high-pass), so at 48 kHz they
// are the standard's own coefficients. The audio-EQ cookbook's shelf has
// another shape between its corners and reads 0.3 dB low at 1 kHz.
Biquad KShelf(double rate)
{
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / rate), vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad b;
    b.B0 = float((vh + vb * k / q + k * k) / a0);
    b.B1 = float(2.0 * (k * k - vh) / a0);
    b.B2 = float((vh - vb * k / q + k * k) / a0);
    b.A1 = float(2.0 * (k * k - 1.0) / a0);
    b.A2 = float((1.0 - k / q + k * k) / a0);
    return b;
}

Biquad KHighPass(double rate)
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(M_PI * f0 / rate), a0 = 1.0 + k / q + k * k;
    Biquad b;
    b.B0 = 1.0f;
    b.B1 = -2.0f;
    b.B2 = 1.0f;
    b.A1 = float(2.0 * (k * k - 1.0) / a0);
    b.A2 = float((1.0 - k / q + k * k) / a0);
    return b;
}

// Sum over the channels of each 100 ms quarter-block's K-weighted energy.
std::vector<double> KWeightedQuarters(const Pcm& pcm)
{
    size_t frames = pcm.Samples.size() / size_t(pcm.Channels), quarter = size_t(pcm.Rate) / 10;
    std::vector<double> quarters(quarter ? frames / quarter : 0);
    double rate = pcm.Rate;
    for (int c = 0; c < pcm.Channels; c++) {
        Biquad shelf = KShelf(rate), cut = KHighPass(rate);
        for (size_t q = 0; q < quarters.size(); q++)
            for (size_t f = q * quarter; f < (q + 1) * quarter; f++) {
                double y = BiquadStep(cut, BiquadStep(shelf, SampleAt(pcm, f, c)));
                quarters[q] += y * y;
            }
    }
    for (double& q : quarters)
        q /= double(quarter);
    return quarters;
}

double LoudnessOf(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-30)); }

// Mean energy of the blocks louder than `gate` LUFS; 0 if none are.
double GatedMean(const std::vector<double>& blocks, double gate)
{
    double sum = 0;
    int count = 0;
    for (double b : blocks)
        if (LoudnessOf(b) > gate) {
            sum += b;
            count++;
        }
    return count ? sum / count : 0.0;
}

} // namespace

double LowBandRise(const Pcm& pcm, double t)
{
    size_t frames = pcm.Samples.size() / size_t(pcm.Channels);
    size_t at = size_t(std::max<long long>(std::llrint(t * pcm.Rate), 0));
    size_t before = size_t(pcm.Rate) / 4, after = size_t(pcm.Rate) / 10;
    // A second of run-up before the measured stretch lets the filter settle.
    size_t first = at > before + size_t(pcm.Rate) ? at - before - size_t(pcm.Rate) : 0;
    size_t last = std::min(frames, at + after);
    if (at < before || at >= last)
        return 0.0;
    // Fourth-order Butterworth low-pass (two biquads, Q 0.54 and 1.31) of the mono sum.
    Biquad a = LowPassBiquad(150.0f, 0.5412f, float(pcm.Rate));
    Biquad b = LowPassBiquad(150.0f, 1.3066f, float(pcm.Rate));
    std::vector<float> low(last - first);
    for (size_t f = first; f < last; f++) {
        float m = 0;
        for (int c = 0; c < pcm.Channels; c++)
            m += SampleAt(pcm, f, c);
        low[f - first] = BiquadStep(b, BiquadStep(a, m / float(pcm.Channels)));
    }
    double was = MeanSquare(low, at - before - first, at - first);
    double now = MeanSquare(low, at - first, last - first);
    return 10.0 * std::log10(std::max(now, 1e-30) / std::max(was, 1e-30));
}

double IntegratedLoudness(const Pcm& pcm)
{
    std::vector<double> quarters = KWeightedQuarters(pcm);
    std::vector<double> blocks;
    for (size_t q = 0; q + 4 <= quarters.size(); q++)
        blocks.push_back((quarters[q] + quarters[q + 1] + quarters[q + 2] + quarters[q + 3]) / 4.0);
    double ungated = GatedMean(blocks, -70.0);
    if (ungated <= 0)
        return -70.0;
    return LoudnessOf(GatedMean(blocks, LoudnessOf(ungated) - 10.0));
}
