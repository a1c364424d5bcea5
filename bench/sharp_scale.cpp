// The CPU scaler against the floor it works above: a memcpy of the bytes it
// writes. Per shown area of common screens (1366 x 768 shows 1024 x 768,
// 1920 x 1080 shows 1440 x 1080), the ms per frame of each and their ratio,
// both into a window-sized buffer far larger than the caches, as a window
// surface is. Each frame times one scale and one copy back to back, and the
// medians are kept, so a busy neighbour on the machine skews both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/device/sharp_scale.h"

static double Median(std::vector<double>& v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

static void SharpScaleBesideCopy(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), pitch = w * 4;
    std::vector<uint32_t> frame(640 * 480);
    std::mt19937 random(3);
    for (uint32_t& p : frame)
        p = random();
    std::vector<uint8_t> dest(size_t(pitch) * size_t(h)), copy(dest.size());
    SharpScalePlan plan;
    PlanSharpScale(plan, 640, 480, w, h);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::vector<double> scaled, copied;
    for (auto _ : state) {
        auto start = Clock::now();
        RunSharpScale(plan, frame.data(), dest.data(), pitch, true); // red and blue swapped, as on X11
        benchmark::DoNotOptimize(dest.data());
        auto middle = Clock::now();
        std::memcpy(copy.data(), dest.data(), dest.size());
        benchmark::DoNotOptimize(copy.data());
        auto end = Clock::now();
        scaled.push_back(ms(start, middle));
        copied.push_back(ms(middle, end));
    }
    double scaleMs = Median(scaled), copyMs = Median(copied);
    state.counters["scale_ms"] = scaleMs;
    state.counters["memcpy_ms"] = copyMs;
    state.counters["x_memcpy"] = scaleMs / copyMs;
}
BENCHMARK(SharpScaleBesideCopy)
    ->Args({ 640, 480 })
    ->Args({ 800, 600 })
    ->Args({ 1024, 768 })
    ->Args({ 1280, 960 })
    ->Args({ 1440, 1080 })
    ->Args({ 1920, 1440 })
    ->Unit(benchmark::kMillisecond);
