// Speed of the built-in filters, the colour adjustments and the imaging
// kernels they use, on a 4000 x 3000 canvas. Items per second are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "filters/builtin_filters.h"
#include "filters/color_adjust.h"
#include "platform/imaging/adjust.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/transform.h"

namespace {

using namespace vel;

constexpr int32_t kW = 4000, kH = 3000;
// Widened before multiplying; 12,000,000 pixels, or 48,000,000 bytes at four channels.
constexpr std::size_t kPixels = static_cast<std::size_t>(kW) * kH;

// Soft gradients with a little noise: steps that the selective filters act on
// in places, as in a photograph.
std::vector<uint8_t> picture(int32_t bpp) {
    std::vector<uint8_t> v(kPixels * static_cast<std::size_t>(bpp));
    // A constant seed, so each call with the same `bpp` returns identical bytes and the benchmarks
    // stay repeatable.
    uint32_t s = 1;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            for (int32_t c = 0; c < bpp; ++c) {
                s = s * 1103515245u + 12345u;
                // At x = 140, y = 100, channel 2 this is (20 * 3 + 20 * 1) & 255 = 80. The low-bit
                // noise below then moves it within 80 to 87.
                const int32_t base = ((x / 7) * (c + 1) + (y / 5) * (3 - c)) & 255;
                v[(static_cast<std::size_t>(y) * kW + x) * bpp + c] =
                    static_cast<uint8_t>(base ^ ((s >> 28) & 7));
            }
    return v;
}

// The registration of BM_BuiltinFilter names these entries by number: 0 to 11 on one thread, then
// 0, 3, 5 and 6 on four, 16 runs in all. Adding or moving an entry means changing those numbers
// too.
const std::pair<const char*, FilterFn> kFilters[] = {{"Grayscale", filter_grayscale},
                                                     {"Invert", filter_invert},
                                                     {"Basic Threshold", filter_basic_threshold},
                                                     {"Hyper Contrast", filter_hyper_contrast},
                                                     {"Bas Relief", filter_bas_relief},
                                                     {"Adjust Lab", filter_adjust_lab},
                                                     {"Vignette", filter_vignette},
                                                     {"Anti Alias", filter_anti_alias},
                                                     {"Value Blur", filter_value_blur},
                                                     {"Adaptive Blur", filter_adaptive_blur},
                                                     {"Detail Blur", filter_detail_blur},
                                                     {"Line Art Cleaner", filter_line_art_cleaner}};

// range(0): index into kFilters; range(1): threads.
void BM_BuiltinFilter(benchmark::State& state) {
    const auto [name, filter] = kFilters[state.range(0)];
    state.SetLabel(std::string(name) + ", " + std::to_string(state.range(1)) + " threads");
    std::vector<uint8_t> src = picture(4), dst(src.size());
    // A filter gets a writable pointer to `src`, so a clean copy is kept to start each iteration
    // from the same pixels.
    const std::vector<uint8_t> original = src;
    FilterContext ctx;
    // The context holds plain pointers into the two vectors, so neither may be resized while it is
    // in use.
    ctx.src = src.data();
    ctx.dst = dst.data();
    const double sigma[6] = {0.5, 0.4, 0.7, 0.3, 0.6, 0.5};
    for (auto _ : state) {
        // The two 48 MB copies and the parameter setup are kept out of the measured time.
        state.PauseTiming();
        std::memcpy(src.data(), original.data(), src.size());
        // The destination starts as a copy of the source, so bytes a filter leaves alone hold the
        // source pixels and not the last result.
        std::memcpy(dst.data(), src.data(), src.size());
        // Rebuilt every time, so nothing a filter writes into its parameters carries over to the
        // next iteration.
        ctx.params = FilterParams{};
        for (int32_t i = 0; i < 6; ++i) ctx.params.sigma[i] = sigma[i];
        ctx.params.flag[0] = ctx.params.flag[1] = 1;
        ctx.params.width = kW;
        ctx.params.height = kH;
        ctx.threads = static_cast<int32_t>(state.range(1));
        state.ResumeTiming();
        filter(ctx);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
// The per-pixel filters split their rows across threads: Grayscale, Hyper
// Contrast, Adjust Lab and Vignette again with four.
BENCHMARK(BM_BuiltinFilter)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {1}})
    ->ArgsProduct({{0, 3, 5, 6}, {4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HslAdjust(benchmark::State& state) {
    // Adjusted in place and not restored, so from the second iteration on the input is the
    // previous result.
    std::vector<uint8_t> px = picture(4);
    for (auto _ : state) {
        if (state.range(0) == 0)
            hsl_adjust(px.data(), kW, kH, 20, 10, -5, 1);
        else
            hsv_adjust(px.data(), kW, kH, 20, 10, -5, 1);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetLabel(state.range(0) == 0 ? "HSL" : "HSV");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
// There is no UseRealTime here, so the pixel rate comes from CPU time, unlike that of
// BM_BuiltinFilter.
BENCHMARK(BM_HslAdjust)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// range(0): 0 blur, 1 blur more (radius 20), 2 Gaussian 1.5, 3 Gaussian 25, 4 sharpen, 5 saturation,
// 6 bump-map transform.
void BM_Kernel(benchmark::State& state) {
    // Sharpen, case 4, runs on packed RGB and the others on RGBA. The stride and the plane below
    // follow from this value.
    const int32_t bpp = state.range(0) == 4 ? 3 : 4;
    std::vector<uint8_t> src = picture(bpp), dst(src.size());
    std::vector<uint8_t> plane(kPixels);
    // Copies the first channel of each pixel into a plane of one byte per pixel, which serves as
    // the bump map in case 6.
    for (std::size_t i = 0; i < kPixels; ++i) plane[i] = src[i * static_cast<std::size_t>(bpp)];
    // Indexed by range(0), so the labels must stay in the order of the switch and of the range
    // registered below.
    const char* labels[] = {"blur",    "blur more r20", "gaussian 1.5",  "gaussian 25",
                            "sharpen", "saturation",    "bump transform"};
    state.SetLabel(labels[state.range(0)]);
    const int32_t stride = kW * bpp;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                imaging::blur_image(src.data(), kW, kH, bpp, stride, dst.data(), stride, 100, 15);
                break;
            case 1:
                imaging::blur_more(src.data(), kW, kH, dst.data(), bpp, stride, stride, 20, 0.8f, 15);
                break;
            case 2:
                imaging::gaussian_blur(src.data(), kW, kH, bpp, stride, dst.data(), stride, 1.5, 15);
                break;
            case 3:
                imaging::gaussian_blur(src.data(), kW, kH, bpp, stride, dst.data(), stride, 25.0, 15);
                break;
            case 4:
                imaging::sharpen_image(src.data(), kW, kH, bpp, stride, dst.data(), stride, 5, 7);
                break;
            case 5:
                // Works on `src` itself and leaves `dst` untouched, so each iteration saturates
                // the result of the one before.
                imaging::modify_saturation(src.data(), kW, kH, bpp, stride, 1.5);
                break;
            default:
                // The list is rebuilt for every iteration with the timer stopped. Clearing first
                // keeps it at one transform; without that, each pass would add another and take
                // longer. Only transform_process is measured.
                state.PauseTiming();
                imaging::clear_all_transforms();
                imaging::add_bump_map_displacement_transform(kW, kH, 30.0f, plane.data(), kW, kH);
                state.ResumeTiming();
                imaging::transform_process(src.data(), kW, kH, stride, dst.data(), stride, bpp, 1, 0);
                break;
        }
        benchmark::DoNotOptimize(dst.data());
    }
    // The last iteration of case 6 leaves its transform in the shared list. Clearing it here,
    // before `plane` is freed, keeps it from later users of the list.
    imaging::clear_all_transforms();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
// Both ends are included: seven runs, one for each label.
BENCHMARK(BM_Kernel)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
