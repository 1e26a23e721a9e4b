// Speed of the script-effect layer: every numbered effect on a 2000 x 2000
// picture, and every pattern of the library rendered and tiled over 600 x 600.
// A few effects run beside their nearest libvips operation (one thread) on
// the same picture in the same run. Items per second are pixels.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/imaging/kernels.h"
#include "platform/script_fx/pattern_script.h"
#include "platform/script_fx/script_effects.h"

namespace {

namespace fx = vel::script_fx;

// Times effects, patterns and libvips peers, registering them from the initializer of kRegistered,
// so that they exist before main runs. An effect gets a fresh copy of the shared picture, is
// queued with its values and executed. A pattern is loaded, rendered to a tile and laid over a
// canvas. A peer wraps the same shared picture without copying it and forces libvips to compute
// its result. kEffects has to stay above kRegistered, because initialization follows the order of
// definition.
constexpr int32_t kW = 2000, kH = 2000;
constexpr std::size_t kPixels = static_cast<std::size_t>(kW) * kH;

// Soft gradients, hard bars and a little grain, opaque.
const std::vector<uint8_t>& picture() {
    // Built on the first call and kept until exit. Callers hold its address, so it must not be
    // rebuilt or resized.
    static const std::vector<uint8_t> v = [] {
        std::vector<uint8_t> p(kPixels * 4);
        uint32_t s = 1;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint8_t* q = &p[(static_cast<std::size_t>(y) * kW + x) * 4];
                s = s * 1103515245u + 12345u;
                // Cells of 90 x 130 pixels; a cell is a bar when its column and row numbers add up
                // to a multiple of 3, which sets the bars out in diagonal steps.
                const bool bar = ((x / 90) + (y / 130)) % 3 == 0;
                // The grain is the top two bits of s, 0 to 3, so the XOR disturbs just the two
                // lowest bits of the ramp. At x = 1000 the ramp is 127.
                q[0] = static_cast<uint8_t>((x * 255 / kW) ^ ((s >> 29) & 3));
                q[1] = static_cast<uint8_t>(y * 255 / kH);
                // The largest sum is 1999 + 1999, and 3998 / 16 is 249, so the gradient fits a
                // byte without wrapping.
                q[2] = bar ? 230 : static_cast<uint8_t>((x + y) / 16);
                q[3] = 255;
            }
        return p;
    }();
    return v;
}

using Values = std::vector<std::pair<int32_t, int32_t>>;

// The values each effect gets from the dispatcher with every slider at 500,
// styles 0 (white marks painted over), flags 0 and seed 1, on 2000 x 2000
// (U = 400, Q = 4000).
const std::pair<int32_t, Values> kEffects[] = {
    {1,
     {{14, 12},
      {3, 1},
      {4, 20000},
      {5, 500},
      {18, 50},
      {6, 180},
      {7, 12},
      {17, 50},
      {8, 255},
      {9, 255},
      {10, 255}}},
    {2, {{14, 12}, {3, 1}, {4, 20000}, {5, 500}, {18, 50}, {7, 12}, {17, 50}, {8, 255}, {9, 255}, {10, 255}}},
    {3, {{14, 12}, {3, 1}, {4, 20000}, {5, 500}, {6, 500}, {18, 50}, {7, 12}, {17, 50}, {8, 255}, {9, 255}}},
    {4, {{15, 12}, {3, 1}, {4, 20000}, {5, 32}, {7, 500}, {18, 50}, {8, 12}, {17, 50}, {9, 255}, {10, 255}}},
    {5, {{11, 12}, {3, 1}, {4, 250}, {5, 255}, {6, 255}, {7, 255}}},
    {6, {{3, 0}, {4, 50}, {5, 50}}},
    {11, {{12, 12}, {3, 1}, {4, 51}, {5, 51}, {6, 255}, {7, 255}, {8, 255}}},
    {13, {{3, 1000}, {4, 1000}, {5, 16}, {6, 16}, {7, 999}, {8, 999}}},
    {16, {{3, 500}, {4, 250}, {6, 180}}},
    {17, {{3, 50}, {4, 50}}},
    {18, {{3, 250}, {4, 250}}},
    {19, {{3, 127}, {4, 50}, {5, 50}}},
    {20, {{13, 12}, {3, 1}, {4, 20000}, {5, 500}, {7, 255}, {8, 255}, {9, 255}}},
    {21, {{13, 12}, {3, 1}, {4, 51}, {5, 51}, {6, 50}, {7, 255}, {8, 255}, {9, 255}}},
    {22, {{3, 54}}},
    {23, {{3, 128}, {4, 180}, {5, 90}, {7, 50}}},
    {24, {{13, 12}, {3, 16}, {4, 16}, {5, 125}, {6, 125}, {7, 255}, {8, 255}, {9, 255}}},
    {25, {{3, 13}}},
    {26, {{3, 13}}},
    {27, {{3, 128}, {4, 26}, {5, 0}}},
    {28, {{3, 127}, {4, 127}, {5, 127}}},
    {37,
     {{14, 12}, {3, 1}, {4, 20000}, {5, 500}, {6, 500}, {7, 12}, {16, 50}, {8, 255}, {9, 255}, {10, 255}}},
    {39, {{3, 1}, {4, 500}, {5, 12}}},
    {42, {{10, 12}, {3, 50}, {4, 50}, {12, 50}, {5, 12}, {11, 50}, {6, 0}}},
    {43, {{12, 12}, {3, 1}, {4, 200000}, {5, 12}, {14, 50}, {6, 255}, {7, 255}, {8, 255}}},
    {49, {{3, 1000}, {4, 1000}, {5, 16}, {6, 0}}},
    {50, {{3, 501}, {4, 0}, {5, 0}}},
    {51, {{3, 0}, {4, 500}}},
    {52, {{3, 150}}},
    {54, {{3, 0}, {4, 0}}},
    {55, {{10, 12}, {3, 1}, {4, 255}, {5, 255}, {6, 255}}},
    {56, {{3, 1}, {4, 50}, {5, 200}, {6, 180}}},
    {58, {{15, 12}, {3, 1}, {4, 20000}, {19, 50}, {5, 500}, {6, 5}, {8, 12}, {17, 50}, {9, 255}, {10, 255}}},
    {59, {{16, 12}, {3, 1}, {4, 54}, {5, 500}, {6, 12}, {12, 50}, {7, 12}, {11, 50}, {8, 255}, {9, 255}}},
};

// Rotate at 0 degrees and Tilt at 0 change nothing; measure them turning.
Values moving(int32_t number, const Values& v) {
    // Changes a copy, so kEffects keeps the dispatcher's values. Effect 51, for example, goes from
    // {3, 0}, {4, 500} to {3, 30}, {4, 100}.
    Values out = v;
    for (auto& [index, value] : out) {
        if (number == 51 && index == 3) value = 30;
        if (number == 51 && index == 4) value = 100;
        if (number == 6 && index == 3) value = 180;
        if (number == 54) value = index == 3 ? 300 : 100;
    }
    return out;
}

void numbered_effect(benchmark::State& state, int32_t number, Values values) {
    std::vector<uint8_t> px(picture().size());
    for (auto _ : state) {
        state.PauseTiming();
        // The effect is handed a writable buffer, so the picture is copied in again to give each
        // pass the same input. The 16 MB copy is kept out of the timing.
        std::memcpy(px.data(), picture().data(), px.size());
        state.ResumeTiming();
        // Setup and finish are timed along with the execution. One effect is added per pass, and
        // the values address it as effect 0.
        fx::initialize();
        fx::add_effect(number, 1);
        for (const auto& [index, value] : values) fx::set_effect_value(0, index, value);
        benchmark::DoNotOptimize(fx::execute_on_image(px.data(), kW, kH));
        fx::finish();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}

// A pattern rendered at its own size and tiled over 600 x 600.
void pattern(benchmark::State& state, std::string path) {
    constexpr int32_t kSide = 600;
    std::vector<uint8_t> canvas(static_cast<std::size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        fx::PatternProgram program;
        // Loading sits inside the timed loop, so the result includes reading the pattern file as
        // well as rendering and tiling it. A failed load ends this benchmark with an error and
        // leaves the others to run.
        if (!fx::load_pattern_file(path.c_str(), program)) return state.SkipWithError("does not load");
        std::vector<uint8_t> tile(static_cast<std::size_t>(program.width) * program.height * 4);
        fx::render_pattern(program, tile.data());
        // The steps are the tile's own sides, so a loaded program must have positive ones. Tiles
        // in the last row or column may reach past the canvas: with a width of 256 they start at
        // 0, 256 and 512, and the last would end at 768.
        for (int32_t y = 0; y < kSide; y += program.height)
            for (int32_t x = 0; x < kSide; x += program.width)
                vel::imaging::overlay(tile.data(), program.width, program.height, program.width * 4,
                                      canvas.data(), kSide, kSide, kSide * 4, x, y, 4);
        benchmark::DoNotOptimize(canvas.data());
    }
    // Counts the canvas, 360000 pixels per pass, whatever the tile size, so patterns of different
    // sizes compare directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

VipsImage* vips_source() {
    // The start is tried once; after a failure the null pointer is kept, and each peer then skips
    // with an error.
    static VipsImage* in = [] {
        if (VIPS_INIT("script_effects_bench")) return static_cast<VipsImage*>(nullptr);
        vips_concurrency_set(1);
        // libvips remembers recent operations and would answer a repeated call from its cache.
        // With the cache off, each pass does the work again.
        vips_cache_set_max(0);
        // libvips uses this memory in place, which is why it has to be the static picture and not
        // a temporary.
        return vips_image_new_from_memory(picture().data(), picture().size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
    }();
    return in;
}

void vips_peer(benchmark::State& state, std::function<int(VipsImage*, VipsImage**)> make) {
    VipsImage* in = vips_source();
    if (!in) return state.SkipWithError("libvips did not start");
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (make(in, &out)) return state.SkipWithError(vips_error_buffer());
        std::size_t bytes = 0;
        // libvips evaluates lazily: make only builds the pipeline, and writing it to memory is
        // what computes the pixels. Without this step the loop would time the setup alone.
        void* mem = vips_image_write_to_memory(out, &bytes);
        benchmark::DoNotOptimize(mem);
        // The buffer and the image are separate allocations owned by the caller, so both are
        // released in each pass.
        g_free(mem);
        g_object_unref(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}

// The value is unused; defining the constant is what runs the registration.
const int kRegistered = [] {
    for (const auto& [number, values] : kEffects)
        benchmark::RegisterBenchmark(("Numbered/" + std::to_string(number)).c_str(), numbered_effect, number,
                                     moving(number, values))
            ->Unit(benchmark::kMillisecond);
    // The directory must exist, since the iterator below throws when it cannot open it.
    const std::filesystem::path root = std::filesystem::path(VEL_SOURCE_DIR) / "data" / "patterns";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".vpat") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps the benchmarks in the same order
    // between runs.
    std::sort(files.begin(), files.end());
    // A file wood/oak.vpat below the root is registered as Pattern600/wood/oak.
    for (const auto& f : files)
        benchmark::RegisterBenchmark(
            ("Pattern600/" + f.parent_path().filename().string() + "/" + f.stem().string()).c_str(), pattern,
            f.string())
            ->Unit(benchmark::kMillisecond);
    // Peers: the nearest libvips operation for a few effects.
    benchmark::RegisterBenchmark("Peer/vips_perlin_vs_11", vips_peer, [](VipsImage*, VipsImage** out) {
        // Perlin noise is generated from nothing, so the source picture goes unused here.
        return vips_perlin(out, kW, kH, "cell_size", 204, nullptr);
    })->Unit(benchmark::kMillisecond);
    // A 27 x 27 window holds 729 values, and index 728 in sorted order is the largest, which makes
    // this a maximum filter.
    benchmark::RegisterBenchmark(
        "Peer/vips_rank_max_27x27_vs_25", vips_peer,
        [](VipsImage* in, VipsImage** out) { return vips_rank(in, out, 27, 27, 27 * 27 - 1, nullptr); })
        ->Unit(benchmark::kMillisecond);
    // The angle matches the 30 that moving() gives effect 51.
    benchmark::RegisterBenchmark("Peer/vips_rotate_30_vs_51", vips_peer, [](VipsImage* in, VipsImage** out) {
        return vips_similarity(in, out, "angle", 30.0, nullptr);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Peer/vips_sobel_vs_19", vips_peer, [](VipsImage* in, VipsImage** out) {
        return vips_sobel(in, out, nullptr);
    })->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
