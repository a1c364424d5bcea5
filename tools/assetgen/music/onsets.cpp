// An onset detector for checking that the hits land on the cues: energy in
// 10 ms windows, stepped every 2.5 ms, against the mean of the 50 ms before.
// The signal is pre-emphasised first (y = x[n] - 0.97 x[n-1], rising 6 dB an
// octave above ~150 Hz) as onset detectors usually are: an attack is heard in
// its upper partials, while the long low tail of a boom carries most of the
// raw energy and would hide the next hit from a plain energy measure.
#include <cmath>

#include "tools/assetgen/music/music.h"

std::vector<double> FindOnsets(const Pcm& pcm)
{
    std::vector<double> onsets;
    int ch = pcm.Channels;
    size_t frames = pcm.Samples.size() / size_t(ch);
    size_t window = size_t(pcm.Rate) / 100, hop = window / 4;
    if (frames < window * 6 || hop == 0)
        return onsets;
    // Energy of each hop-long slice (mono sum, full scale = 1); a window is four slices.
    size_t slices = frames / hop;
    std::vector<double> slice(slices);
    double previous = 0;
    for (size_t s = 0; s < slices; s++) {
        double e = 0;
        for (size_t f = s * hop; f < (s + 1) * hop; f++) {
            double m = 0;
            for (int c = 0; c < ch; c++)
                m += pcm.Samples[f * size_t(ch) + size_t(c)];
            m /= 32768.0 * ch;
            double y = m - 0.97 * previous;
            previous = m;
            e += y * y;
        }
        slice[s] = e;
    }
    const double floor = std::pow(10.0, -60.0 / 10.0) * double(window); // -60 dB mean square after emphasis
    double lastOnset = -1.0;
    for (size_t s = 20; s + 4 <= slices; s++) {
        double now = slice[s] + slice[s + 1] + slice[s + 2] + slice[s + 3];
        double before = 0;
        for (size_t k = s - 20; k < s; k++)
            before += slice[k];
        before /= 5.0; // five windows of 10 ms
        double t = double(s * hop) / pcm.Rate;
        if (now >= floor && now >= 4.0 * before && t - lastOnset >= 0.05) {
            onsets.push_back(t);
            lastOnset = t;
        }
    }
    return onsets;
}

double NearestOnsetDistance(const std::vector<double>& onsets, double t)
{
    double best = 1e30;
    for (double o : onsets)
        best = std::fmin(best, std::fabs(o - t));
    return best;
}
