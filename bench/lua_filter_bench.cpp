// Lua filter scripts against the same filters written in C++, on a
// 2000 x 2000 canvas: an invert and an HSV shift, each run as a host runs a
// filter (source copied into the destination, the pixels, the masked store
// into the layer). Items per second are pixels. Build with -DVEL_LUAJIT=ON to
// measure the scripts on LuaJIT.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/engine.h"
#include "filters/color_models.h"
#include "filters/processing_buffers.h"
#include "velcore.h"

namespace {

using namespace vel;

constexpr int32_t kW = 2000, kH = 2000;
// 1 / 255, which turns a byte into the 0 to 1 range that the scripts calculate in.
constexpr double kUnit = 0.00392156862745098;

// invert_in_c is the C++ twin of this script. A change to either must be made in both, or the two
// timings no longer describe the same work.
constexpr const char* kInvert =
    "for y = 0, height - 1 do\n"
    "  for x = 0, width - 1 do\n"
    "    local r, g, b = get_rgb(x, y)\n"
    "    set_rgb(x, y, 1 - r, 1 - g, 1 - b)\n"
    "  end\n"
    "end\n";

// Run with sliders of 300 and 400, which hsv_shift_in_c scales by 0.001: a shift of 108 degrees
// and a saturation factor of 1.4. A negative hue becomes 0 and is not shifted.
constexpr const char* kHsvShift =
    "local shift = sliderVal1 * 360\n"
    "local saturation = 1 + sliderVal2\n"
    "for y = 0, height - 1 do\n"
    "  for x = 0, width - 1 do\n"
    "    local h, s, v = get_hsv(x, y)\n"
    "    if h < 0 then h = 0 else h = (h + shift) % 360 end\n"
    "    set_hsv(x, y, h, s * saturation, v)\n"
    "  end\n"
    "end\n";

// One document with a photograph-like layer and both processing buffers.
struct Canvas {
    Canvas() {
        VEL_CreateImage(nullptr, kW, kH, 16, 0);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        // Writes straight into the slot of layer 2, so the layer must have been created first.
        // Samples are 16 bits wide, four to a pixel.
        uint16_t* p = engine().layers.slots[2].pixels.data();
        uint32_t s = 1;
        for (std::size_t i = 0; i < static_cast<std::size_t>(kW) * kH * 4; ++i) {
            s = s * 1103515245u + 12345u;
            // Every fourth sample is alpha, set to 0xFF00. The others hold an 8-bit value in the
            // high byte: column 80 gives 10 plus noise of 0 to 7, shifted left by eight.
            p[i] = i % 4 == 3 ? 0xFF00 : static_cast<uint16_t>(((i / 4 % kW / 8 + (s >> 29)) & 255) << 8);
        }
        VEL_SetLayer(2);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
    }
    ~Canvas() { VEL_DeleteImage(); }
};

Canvas& canvas() {
    // All four benchmarks share this one document. It is built on the first call, ahead of the
    // timed loop, and deleted at program exit.
    static Canvas c;
    return c;
}

std::string script_file(const char* name, const char* text) {
    const auto path = std::filesystem::temp_directory_path() / name;
    // The stream is a temporary, closed at the end of this statement, so the text is fully on disk
    // before the path is returned. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

uint8_t byte_of(double v) {
    const double t = v * 255.0;
    // Truncates and does not round: 0.5 gives 127.5 and becomes 127. Values from 1.0 up give 255,
    // while negative values and NaN fall through to 0, so the cast never sees a number outside the
    // byte range.
    return t >= 255.0 ? 255 : t >= 1.0 ? static_cast<uint8_t>(t) : 0;
}

// The steps of a run around the pixel loop.
template <class PixelLoop>
void c_filter(PixelLoop loop) {
    Engine& e = engine();
    uint8_t* src = e.ipl.IPLSrcBuffer32.data();
    uint8_t* dst = e.ipl.IPLDstBuffer32.data();
    // Also carries the alpha bytes over. The pixel loops write only the three colour bytes and
    // depend on this copy for the fourth.
    std::memcpy(dst, src, e.ipl.IPLSrcBuffer32.size());
    // Both loops take the source as const, so each C++ iteration starts from the same pixels
    // although the layer is stored to every time.
    loop(src, dst);
    store_rgba32_masked(e, dst);
}

void invert_in_c(const uint8_t* src, uint8_t* dst) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(kW) * kH * 4; i += 4)
        for (int c = 0; c < 3; ++c) dst[i + c] = byte_of(1 - src[i + c] * kUnit);
}

void hsv_shift_in_c(const uint8_t* src, uint8_t* dst) {
    // The factors are those the Lua benchmark gets from its sliders of 300 and 400.
    const double shift = 300 * 0.001 * 360, saturation = 1 + 400 * 0.001;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kW) * kH * 4; i += 4) {
        double h, s, v;
        RgbToHsv(src[i], src[i + 1], src[i + 2], h, s, v);
        if (h < 0) {
            h = 0;
        } else {
            h = h + shift;
            // A modulo by floor, as Lua's % does it: a hue of 300 plus 108 is 408 and wraps to 48.
            h = h - std::floor(h / 360) * 360;
        }
        s = s * saturation;
        // Hue is capped at 359 and saturation at 1, which the factor of 1.4 can exceed.
        HsvToRgb(h > 359 ? 359 : h, s > 1 ? 1 : s, v, dst[i], dst[i + 1], dst[i + 2]);
    }
}

void BM_Invert_Lua(benchmark::State& state) {
    canvas();
    const std::string path = script_file("velcore_bench_invert.lua", kInvert);
    // The script file is written before the loop, but the path is passed anew each time, so
    // whatever the call does to load the script is part of the result.
    for (auto _ : state) VEL_LuaFilterRun(path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The iteration count is 64-bit and comes first, so the whole product is computed in 64 bits.
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_Invert_C(benchmark::State& state) {
    canvas();
    for (auto _ : state) c_filter(invert_in_c);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_HsvShift_Lua(benchmark::State& state) {
    canvas();
    const std::string path = script_file("velcore_bench_hsv_shift.lua", kHsvShift);
    // 300 and 400 must stay equal to the constants in hsv_shift_in_c.
    for (auto _ : state) VEL_LuaFilterRun(path.c_str(), 300, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_HsvShift_C(benchmark::State& state) {
    canvas();
    for (auto _ : state) c_filter(hsv_shift_in_c);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// Unlike the other benchmark programs' real-time runs, these four report their rates from CPU
// time.
BENCHMARK(BM_Invert_Lua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert_C)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HsvShift_Lua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HsvShift_C)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
