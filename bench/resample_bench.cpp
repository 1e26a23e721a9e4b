// Speed of the separable resampler on an RGBA picture, by method and ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/imaging/kernels.h"

namespace {

using namespace vel::imaging;

// Makes one noise picture, sizes the destination from the ratio argument, then times a single
// resampling call per iteration, picked by the method argument. Picture and destination are both
// set up before the loop, so their cost stays out of the timing.
constexpr int32_t kW = 2000, kH = 1500;

std::vector<uint8_t> picture(int32_t w, int32_t h) {
    std::vector<uint8_t> v(static_cast<std::size_t>(w) * h * 4);
    uint32_t s = 1;
    for (auto& b : v) {
        // Unsigned arithmetic wraps, and the fixed start of 1 gives the same bytes on each run.
        // The byte comes from bits 16 to 23 because the low bits of such a generator repeat
        // quickly.
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    return v;
}

// state.range(0): method (0 bilinear, 1 bicubic, 2 nearest, 3 area, 4 + k filter k);
// state.range(1): destination width in per cent of the source.
void BM_Resample(benchmark::State& state) {
    const auto src = picture(kW, kH);
    const auto method = static_cast<int32_t>(state.range(0));
    // Multiplying before dividing keeps the ratio: 2000 * 150 / 100 is 3000, and 50 gives 1000.
    const auto dw = static_cast<int32_t>(kW * state.range(1) / 100);
    const auto dh = static_cast<int32_t>(kH * state.range(1) / 100);
    std::vector<uint8_t> dst(static_cast<std::size_t>(dw) * dh * 4);
    for (auto _ : state) {
        bool ok = false;
        switch (method) {
            case 0:
                ok = resize_bilinear(src.data(), kW, kH, kW * 4, dst.data(), dw, dh, dw * 4, 4);
                break;
            case 1:
                ok = resize_bicubic(src.data(), kW, kH, kW * 4, dst.data(), dw, dh, dw * 4, 4);
                break;
            case 2:
                ok = resample_nearest(src.data(), kW, kH, kW * 4, dst.data(), dw, dh, dw * 4, 4);
                break;
            case 3:
                ok = decimate(src.data(), kW, kH, kW * 4, dst.data(), dw, dh, dw * 4, 4);
                break;
            default:
                // Argument 12 asks for filter 8.
                ok = resize_filtered(src.data(), kW, kH, kW * 4, dst.data(), dw, dh, dw * 4, 4, method - 4);
        }
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    // Counts destination pixels, so 50 per cent is 1000 x 750 per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t{dw} * dh);
}
BENCHMARK(BM_Resample)
    ->ArgsProduct({{0, 1, 2, 3, 4 + 8 /* Lanczos3 */, 4 + 9 /* Mitchell */}, {50, 150}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
