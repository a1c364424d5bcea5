// The CPU scaler against the floor it works above: a memcpy of the bytes it
// writes. Per shown area of common screens (1366 x 768 shows 1024 x 768),
// the ms per frame of each and their ratio, both into a window-sized buffer
// that is far larger than the caches, as a window surface is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/device/sharp_scale.h"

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
    auto start = Clock::now();
    for (auto _ : state) {
        RunSharpScale(plan, frame.data(), dest.data(), pitch, true);
        benchmark::DoNotOptimize(dest.data());
    }
    double n = double(state.iterations());
    double scaleMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
    // The floor, as many times right after.
    start = Clock::now();
    for (int64_t i = 0; i < state.iterations(); i++) {
        std::memcpy(copy.data(), dest.data(), dest.size());
        benchmark::DoNotOptimize(copy.data());
    }
    double copyMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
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
