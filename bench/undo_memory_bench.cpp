// The history stores only the touched rectangles: 500 small strokes on a large
// canvas cost about the sum of their rectangles, and recording one is cheap.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/engine.h"
#include "velcore.h"

namespace {

constexpr int32_t kSide = 4000;
constexpr int kStrokes = 500;

void BM_SaveUndoBufferSmallStrokes(benchmark::State& state) {
    using namespace vel;
    VEL_CreateImage(nullptr, kSide, kSide, 64, 0);
    VEL_CreateLayer(1, kSide, kSide);
    VEL_SetLayer(1);
    VEL_SetUndoMB(4096);
    VEL_SetUndoLevels(kStrokes);
    Engine& e = engine();
    History& h = e.history;
    const int32_t back_kb = h.memory_kb;
    int64_t rect_kb = 0;
    int64_t rect_bytes = 0;
    uint32_t seed = 12345;
    int stroke = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A short stroke: a band of 20 to 83 by 10 to 41 pixels somewhere on
        // the canvas, painted straight into the layer.
        seed = seed * 214013u + 2531011u;
        const int32_t w = 20 + static_cast<int32_t>((seed >> 16) & 63);
        const int32_t hh = 10 + static_cast<int32_t>((seed >> 8) & 31);
        const int32_t x = static_cast<int32_t>((seed >> 4) % (kSide - w));
        const int32_t y = static_cast<int32_t>((seed >> 12) % (kSide - hh));
        uint16_t* px = e.layers.slots[1].pixels.data();
        for (int32_t j = y; j < y + hh; ++j)
            for (int32_t i = x; i < x + w; ++i) px[(static_cast<std::size_t>(j) * kSide + i) * 4] = 0x1234;
        h.rect_left = x;
        h.rect_top = y;
        h.rect_right = x + w - 1;
        h.rect_bottom = y + hh - 1;
        rect_kb += image_block_kb(w, hh);
        rect_bytes += int64_t{w} * hh * 8;
        ++stroke;
        state.ResumeTiming();
        VEL_SaveUndoBuffer(1, 0);
    }
    state.counters["strokes"] = stroke;
    state.counters["records"] = VEL_GetUndoCount();
    state.counters["history_KB"] = h.memory_kb - back_kb;
    state.counters["sum_rect_KB"] = static_cast<double>(rect_kb);
    state.counters["sum_rect_bytes_KB"] = static_cast<double>(rect_bytes) / 1024.0;
    state.counters["layer_KB"] = (double{kSide} * kSide * 8) / 1024.0;
    VEL_DeleteImage();
}
BENCHMARK(BM_SaveUndoBufferSmallStrokes)->Iterations(kStrokes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
