// Resampling a 4000 x 3000 document of four layers by 50 % and 150 % with
// the bilinear, bicubic and Lanczos3 filters, beside libvips' vips_resize on
// one thread with the matching kernels on the same pixels; a flood fill of a
// 4000 x 3000 connected region; a radial gradient over the canvas.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "platform/imaging/fill.h"
#include "platform/imaging/gradient.h"
#include "platform/imaging/kernels.h"
#include "velcore.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000, kLayers = 4;
constexpr std::size_t kPixels = static_cast<std::size_t>(kW) * kH;

// Four different pictures with smooth and sharp detail, RGBA32.
const std::vector<uint8_t>& picture(int32_t layer) {
    // Each picture is made on first request and then kept. The array never moves, so the returned
    // references and the pointers into them stay valid to the end of the program.
    static std::vector<uint8_t> pics[kLayers];
    std::vector<uint8_t>& p = pics[layer];
    if (p.empty()) {
        p.resize(kPixels * 4);
        // A different seed per layer (12345, 20264, ...) gives each one its own alpha noise.
        uint32_t s = 12345u + static_cast<uint32_t>(layer) * 7919u;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                s = s * 1103515245u + 12345u;
                uint8_t* q = &p[(static_cast<std::size_t>(y) * kW + x) * 4];
                // The slope grows with the layer number, and the cast wraps it: at x = 3999, layer
                // 0 gives 249 while layer 3 gives 999, stored as 231.
                q[0] = static_cast<uint8_t>((x * (layer + 1)) >> 4);
                q[1] = static_cast<uint8_t>((y + x) >> 5);
                // A checkerboard of 64-pixel squares, for the sharp edges on which the filters
                // differ most.
                q[2] = static_cast<uint8_t>(((x / 64 + y / 64) & 1) ? 220 : 30);
                // Alpha stays between 200 and 215, so no pixel is fully transparent or fully
                // opaque.
                q[3] = static_cast<uint8_t>(200 + (s >> 28));
            }
    }
    return p;
}

struct Case {
    const char* engine_name;
    VipsKernel kernel;
};
// The order is fixed by the first benchmark argument. BM_EngineKernelResize compares that number
// directly with 0 and 1, so a reordered table would put the wrong label on its results.
constexpr Case kCases[] = {
    {"Bilinear", VIPS_KERNEL_LINEAR}, {"Bicubic", VIPS_KERNEL_CUBIC}, {"Lanczos3", VIPS_KERNEL_LANCZOS3}};

void load_document() {
    VEL_CreateImage(nullptr, kW, kH, 16, 0);
    // Layer numbers start at 1 while the pictures count from 0.
    for (int32_t i = 0; i < kLayers; ++i) {
        VEL_CreateLayer(i + 1, kW, kH);
        VEL_LoadRGBA32Layer(picture(i).data(), kW * 4, i + 1, 0, 0, kW, kH, 0);
        VEL_SetLayerOptions(i + 1, 1, 0, 100, "Normal");
    }
}

// state.range(0): filter (0 bilinear, 1 bicubic, 2 Lanczos3); range(1): per cent.
void BM_EngineDocumentResize(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    // Multiplying before dividing keeps the percentage exact: 4000 * 150 / 100 = 6000, whereas 150
    // / 100 alone would truncate to 1.
    const auto nw = static_cast<int32_t>(kW * state.range(1) / 100);
    const auto nh = static_cast<int32_t>(kH * state.range(1) / 100);
    for (auto _ : state) {
        // The resize changes the document, so it is loaded afresh for each iteration. Loading and
        // deleting both happen with the timer stopped.
        state.PauseTiming();
        load_document();
        state.ResumeTiming();
        VEL_IPLResize(nw, nh, c.engine_name);
        state.PauseTiming();
        VEL_DeleteImage();
        state.ResumeTiming();
    }
    // Counts output pixels over all layers: at 150 % that is 4 * 6000 * 4500 = 108,000,000 per
    // iteration. Starting from a 64-bit count keeps the product from overflowing.
    state.SetItemsProcessed(state.iterations() * int64_t{kLayers} * nw * nh);
    state.SetLabel(c.engine_name);
}

// The resampling kernels alone on the four RGBA32 pictures.
void BM_EngineKernelResize(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    const auto nw = static_cast<int32_t>(kW * state.range(1) / 100);
    const auto nh = static_cast<int32_t>(kH * state.range(1) / 100);
    // One output buffer serves all four layers in turn, so its allocation is not part of the
    // measurement.
    std::vector<uint8_t> out(static_cast<std::size_t>(nw) * nh * 4);
    // Makes the pictures before the loop; otherwise the first timed iteration would pay for
    // generating them.
    for (int32_t i = 0; i < kLayers; ++i) picture(i);
    for (auto _ : state) {
        for (int32_t i = 0; i < kLayers; ++i) {
            const uint8_t* src = picture(i).data();
            bool ok = false;
            if (state.range(0) == 0)
                ok = vel::imaging::resize_bilinear(src, kW, kH, kW * 4, out.data(), nw, nh, nw * 4, 4);
            else if (state.range(0) == 1)
                ok = vel::imaging::resize_bicubic(src, kW, kH, kW * 4, out.data(), nw, nh, nw * 4, 4);
            else
                ok = vel::imaging::resize_filtered(src, kW, kH, kW * 4, out.data(), nw, nh, nw * 4, 4,
                                                   vel::imaging::resample_filter_index("Lanczos3"));
            benchmark::DoNotOptimize(ok);
        }
        // Makes the compiler treat the pixels in `out` as read, so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kLayers} * nw * nh);
    state.SetLabel(c.engine_name);
}

void BM_VipsResize(benchmark::State& state) {
    // libvips is started once, and the outcome is kept for the runs that follow.
    static const bool started = [] {
        if (VIPS_INIT("geometry_bench")) return false;
        vips_concurrency_set(1);
        // With the operation cache off, each repeated resize is computed again and not looked up.
        vips_cache_set_max(0);
        return true;
    }();
    if (!started) return state.SkipWithError("libvips did not start");
    const Case& c = kCases[state.range(0)];
    const double scale = static_cast<double>(state.range(1)) / 100.0;
    // These images point straight at the static pictures. Releasing them below frees the wrappers
    // and not the pixels.
    VipsImage* in[kLayers];
    for (int32_t i = 0; i < kLayers; ++i)
        in[i] = vips_image_new_from_memory(picture(i).data(), kPixels * 4, kW, kH, 4, VIPS_FORMAT_UCHAR);
    // Taken from the bytes actually written, because vips_resize derives the output size from the
    // scale by itself.
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kLayers; ++i) {
            VipsImage* out = nullptr;
            if (vips_resize(in[i], &out, scale, "kernel", c.kernel, nullptr)) {
                state.SkipWithError(vips_error_buffer());
                break;
            }
            std::size_t bytes = 0;
            // Evaluation is lazy, so the resampling takes place in this call.
            void* mem = vips_image_write_to_memory(out, &bytes);
            benchmark::DoNotOptimize(mem);
            pixels += static_cast<int64_t>(bytes / 4);
            g_free(mem);
            g_object_unref(out);
        }
    }
    for (VipsImage* i : in) g_object_unref(i);
    state.SetItemsProcessed(pixels);
    state.SetLabel(c.engine_name);
}

// Three filters times two scales, six runs, shared by the three resize benchmarks so that their
// rows can be set side by side.
void resize_args(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{0, 1, 2}, {50, 150}})->Unit(benchmark::kMillisecond)->UseRealTime();
}
// The count is fixed at two, since the library would otherwise go on reloading the document,
// untimed, until it had gathered enough measured time.
BENCHMARK(BM_EngineDocumentResize)->Apply(resize_args)->Iterations(2);
BENCHMARK(BM_EngineKernelResize)->Apply(resize_args);
BENCHMARK(BM_VipsResize)->Apply(resize_args);

// The whole canvas is one connected region (a wall with a gap splits it into
// two halves joined at the bottom), filled from the top-left corner.
void BM_FloodFill(benchmark::State& state) {
    std::vector<uint8_t> base(kPixels * 4, 40);
    // The wall is one pixel wide at x = 2000 and covers rows 0 to 2989. The last ten rows stay
    // open, so a fill from (0, 0) has to go down and through the gap to reach the right half.
    for (int32_t y = 0; y < kH - 10; ++y)
        std::memset(&base[(static_cast<std::size_t>(y) * kW + kW / 2) * 4], 200, 4);
    std::vector<uint8_t> img(base.size());
    for (auto _ : state) {
        state.PauseTiming();
        // The fill overwrites its input, so the canvas is restored first. `img` already has the
        // right size, and the assignment only copies.
        img = base;
        state.ResumeTiming();
        const bool ok = vel::imaging::flood_fill(img.data(), kW, kH, 4, kW * 4, {0, 0}, 0x00FF00u, 1, 100);
        benchmark::DoNotOptimize(ok);
    }
    // The whole canvas is counted, including the 2,990 pixels of the wall.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RadialGradient(benchmark::State& state) {
    std::vector<uint8_t> img(kPixels * 4);
    // Four colours of four bytes, matched one to one with the four positions; the count passed to
    // the call must equal both.
    const uint8_t colours[16] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 40, 40, 40, 0};
    const double positions[4] = {0, 33, 66, 99};
    for (auto _ : state) {
        // 2000 and 1500 are half the canvas width and height.
        const bool ok = vel::imaging::gradient_radial(img.data(), kW, kH, 4, kW * 4, 1800.0, 2000.0, 1500.0,
                                                      colours, positions, 4, 0, 1.0);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_RadialGradient)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
