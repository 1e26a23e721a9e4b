// Speed of the point adjustments, noise, blurs, window filters and recipes
// on a 4000 x 3000 RGBA canvas, each through the effect dispatcher (refresh,
// kernel and store included), and of the Gaussian blur, median and sharpen
// kernels beside libvips on one thread on the same pixels in the same run.
// Items per second are pixels.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/imaging/adjust.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/rank.h"
#include "velcore.h"

namespace {

using namespace vel;

constexpr int32_t kW = 4000, kH = 3000;
// Widening kW first makes the product 64-bit, and so too the item counts built from it. The value
// is 12,000,000.
constexpr int64_t kPixels = int64_t{kW} * kH;

// Soft gradients with fine noise and a clear corner, as in a painting.
const std::vector<uint8_t>& picture() {
    static const std::vector<uint8_t> px = [] {
        std::vector<uint8_t> v(static_cast<std::size_t>(kPixels) * 4);
        uint32_t s = 1;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint8_t* p = v.data() + (static_cast<std::size_t>(y) * kW + x) * 4;
                // One generator step per pixel feeds two channels: the top three bits perturb red
                // by XOR, and the top two are added to green. The first step gives 1103527590, so
                // the pixel at (0, 0) has red 0 ^ 2 = 2 and green 0 + 1 = 1.
                s = s * 1103515245u + 12345u;
                p[0] = static_cast<uint8_t>(((x / 9) ^ (s >> 29)) & 255);
                p[1] = static_cast<uint8_t>(((y / 7) + (s >> 30)) & 255);
                p[2] = static_cast<uint8_t>(((x + y) / 13) & 255);
                // The clear corner is 400 x 300 pixels, one percent of the picture, which gives
                // the filters both transparent pixels and an alpha edge.
                p[3] = (x < 400 && y < 300) ? 0 : 255;
            }
        return v;
    }();
    return px;
}

// The document every dispatcher run works on, made once.
void document() {
    // Initialising a static runs the setup once, on the first call, and later calls do nothing.
    // The flag's value carries no information. All effect runs therefore share layer 2 of one
    // document.
    static const bool made = [] {
        VEL_CreateImage(nullptr, kW, kH, 256, 0);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        VEL_SetLayer(2);
        VEL_LoadRGBA32Into(picture().data(), kW * 4, 2, 0, 0, kW, kH);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        return true;
    }();
    (void)made;
}

// Settings left out of a row become zero, so {"Gamma", {700}} passes 700 followed by five zeros,
// with st1 at 0.
struct Effect {
    const char* name;
    int32_t s[6];
    int32_t st1 = 0;
};

// The row's index is the benchmark argument, so inserting a row renumbers those after it. The
// label carries the effect's name.
const Effect kEffects[] = {
    {"Brightness and Contrast", {560, 650}},
    {"Brightness Histogram Equalize", {0, 1000}},
    {"Brightness Histogram Stretch", {10, 10}},
    {"Brightness Histogram Stretch HSL", {10, 10}},
    {"Gamma", {700}},
    {"Histogram Equalize", {0, 1000}},
    {"Adjust Color Balance", {700, 450, 300, 500}},
    {"Adjust HSL", {650, 600, 500}},
    {"Adjust HSV", {350, 600, 550}},
    {"Duotone", {900, 500, 200}},
    {"Hyper Saturation", {650}},
    {"Threshold", {400, 1000}},
    {"Tint", {620}},
    {"Horizontal Flip", {}},
    {"Vertical Flip", {}},
    {"Despeckle", {}},
    {"Add Gaussian Noise", {100}},
    {"Add Negative Exponential Noise", {100}},
    {"Add Rayleigh Noise", {100}},
    {"Add Uniform Noise", {150}},
    {"Deinterlace", {}},
    {"Mosaic", {160}},
    {"Blur", {1000}},
    {"Blur More", {150, 1000}},
    {"Gaussian Blur", {80}},
    {"Motion Blur", {550, 600, 200}},
    {"Radial Blur", {400, 300}},
    {"Zoom Blur", {500, 300}},
    {"Arithmetic Mean", {150}},
    {"Midpoint", {150}},
    {"Geometric Mean", {150}},
    {"Harmonic Mean", {150}},
    {"Maximum2", {100}},
    {"Minimum2", {100}},
    {"Median", {150}},
    {"Charcoal", {300, 300}},
    {"Color Pencil", {300, 600}},
    {"Color Pencil 2", {300}},
    {"Crayon", {300, 600, 400}},
    {"Pointillism", {300, 600, 400, 100}},
    {"Contrast Mask", {300}},
    {"Contrast Mask", {300}, 1},
    {"Photo Pop", {300, 60}},
    {"Photo Detailer", {300, 300, 60, 300}},
    {"Glow", {300}},
    {"Radiant", {100, 400}},
    {"Edge3", {300, 300}},
    {"Emboss3", {300, 400}},
    {"Outliner 1", {300}},
    {"Outliner 2", {300, 60, 300}},
    {"Drop Shadow", {80, 60, 125}},
};

void BM_Effect(benchmark::State& state) {
    const Effect& e = kEffects[state.range(0)];
    // The suffix tells apart the two Contrast Mask rows, which differ in st1 alone.
    state.SetLabel(e.st1 ? std::string(e.name) + " (st1 1)" : e.name);
    // Called ahead of the loop, so the first effect to run does not have the document's creation
    // in its time.
    document();
    for (auto _ : state)
        VEL_IPLImageProcess(0, e.name, 1, e.s[0], e.s[1], e.s[2], e.s[3], e.s[4], e.s[5], e.st1, 0, 0, 0, 0,
                            0, 0, 0, 200, 60, 30, "");
    state.SetItemsProcessed(state.iterations() * kPixels);
}
// DenseRange includes its upper end, hence the minus one, and new table rows are picked up without
// a change here. Wall-clock time is reported, which also covers work done on other threads.
BENCHMARK(BM_Effect)
    ->DenseRange(0, static_cast<int>(std::size(kEffects)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// ---- kernels beside libvips -------------------------------------------------

std::vector<uint8_t>& output() {
    static std::vector<uint8_t> out(static_cast<std::size_t>(kPixels) * 4);
    return out;
}

VipsImage* vips_source() {
    static VipsImage* in = [] {
        // A failed start is remembered as null and not tried again, so each libvips benchmark then
        // reports an error instead of a time.
        if (VIPS_INIT("effects1_bench")) return static_cast<VipsImage*>(nullptr);
        vips_concurrency_set(1);
        // Without this, libvips could answer a repeated operation on the same input from its
        // cache, and later iterations would measure a lookup.
        vips_cache_set_max(0);
        // libvips uses these pixels in place without copying them, so they must outlive the image.
        // The static vector in picture() does.
        return vips_image_new_from_memory(picture().data(), picture().size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
    }();
    return in;
}

// make returns 0 on success and leaves a new image reference in its second argument, which this
// function releases. Any other return value ends the benchmark with the libvips error text.
template <class Make>
void vips_run(benchmark::State& state, Make make) {
    VipsImage* in = vips_source();
    if (!in) return state.SkipWithError("libvips did not start");
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (make(in, &out)) return state.SkipWithError(vips_error_buffer());
        std::size_t bytes = 0;
        // libvips evaluates lazily: make mostly sets up the pipeline, and the pixels are computed
        // here. Leaving this call out would time little more than the setup.
        void* mem = vips_image_write_to_memory(out, &bytes);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Sigma x 10 in the range argument.
void BM_GaussianBlur(benchmark::State& state) {
    const double sigma = state.range(0) / 10.0;
    for (auto _ : state)
        imaging::gaussian_blur(picture().data(), kW, kH, 4, kW * 4, output().data(), kW * 4, sigma, 15);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
void BM_GaussianBlur_Vips(benchmark::State& state) {
    const double sigma = state.range(0) / 10.0;
    vips_run(state, [&](VipsImage* in, VipsImage** out) { return vips_gaussblur(in, out, sigma, nullptr); });
}
// The arguments stand for sigmas of 1, 10, 30 and 100. The libvips cases below must list the same
// values to be comparable, though they run a single iteration each.
BENCHMARK(BM_GaussianBlur)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_GaussianBlur_Vips)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_Median(benchmark::State& state) {
    const int32_t r = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        imaging::median_filter(picture().data(), kW, kH, output().data(), 4, kW * 4, kW * 4, r, 15);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
void BM_Median_Vips(benchmark::State& state) {
    // The argument is a radius, while libvips takes the side of the window: 1, 5 and 20 become 3,
    // 11 and 41.
    const int32_t size = 2 * static_cast<int32_t>(state.range(0)) + 1;
    vips_run(state, [&](VipsImage* in, VipsImage** out) { return vips_median(in, out, size, nullptr); });
}
BENCHMARK(BM_Median)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Median_Vips)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The other window filters at the same radii: their cost should not follow r.
using WindowFilter = bool (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                              int32_t);
// BM_Window selects a row by index, and its registration spells the indices out as 0 to 5. A new
// row needs its number added there too.
const std::pair<const char*, WindowFilter> kWindows[] = {
    {"Arithmetic mean", imaging::arithmetic_mean_filter},
    {"Geometric mean", imaging::geometric_mean_filter},
    {"Harmonic mean", imaging::harmonic_mean_filter},
    {"Maximum", imaging::maximum_filter},
    {"Minimum", imaging::minimum_filter},
    {"Midpoint", imaging::midpoint_filter},
};
void BM_Window(benchmark::State& state) {
    const auto [name, filter] = kWindows[state.range(0)];
    const int32_t r = static_cast<int32_t>(state.range(1));
    state.SetLabel(name);
    for (auto _ : state) filter(picture().data(), kW, kH, output().data(), 4, kW * 4, kW * 4, r, 15);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
// Six filters at three radii make 18 cases. Comparing one filter's times at 1, 5 and 20 shows
// whether its cost depends on the radius.
BENCHMARK(BM_Window)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 5, 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_Sharpen(benchmark::State& state) {
    for (auto _ : state)
        imaging::sharpen_image(picture().data(), kW, kH, 4, kW * 4, output().data(), kW * 4, 100, 15);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
void BM_Sharpen_Vips(benchmark::State& state) {
    // vips_sharpen works on sRGB pictures: the four bands are read as such.
    vips_run(state, [&](VipsImage* in, VipsImage** out) {
        VipsImage* rgb = nullptr;
        // This changes the interpretation recorded with the image and leaves the pixel values
        // alone. Returning -1 on failure makes vips_run report the error.
        if (vips_copy(in, &rgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr)) return -1;
        const int failed = vips_sharpen(rgb, out, nullptr);
        // The sharpened image holds its own reference to its input, so the local one can be
        // dropped before the pixels are computed.
        g_object_unref(rgb);
        return failed;
    });
}
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Sharpen_Vips)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
