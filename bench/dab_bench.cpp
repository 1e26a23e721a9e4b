// Dabs per second: strokes of 1000 dabs at brush sizes 16, 64 and 256, plain
// (soft), hard and opaque, with grit, with blending and remix, and with a
// rotated tip; beside them the same strokes of soft and hard dabs through
// libmypaint on its fixed tiled surface, on one thread.
#include <benchmark/benchmark.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cstring>

#include "core/engine.h"
#include "velcore.h"

namespace {

enum Variant { kPlain, kGrit, kBlendRemix, kRotated, kHard };

constexpr int32_t kCanvas = 2048;
constexpr int32_t kMaxBrush = 256;

void setup(int32_t size, Variant v) {
    VEL_SetRandomSeed(7);
    VEL_CreateImage(nullptr, kCanvas, kCanvas, kMaxBrush, 0);
    VEL_CreateLayer(2, kCanvas, kCanvas);
    VEL_SetLayer(2);
    VEL_SetSize(size);
    const bool grit = v == kGrit;
    const int32_t blend = v == kBlendRemix ? 128 : 0;
    const bool hard = v == kHard;
    VEL_SetTool(1.0f, grit ? 3 : 0, 180, 220, hard ? 0 : 80, 0, 20, blend, blend ? 64 : 0, blend ? 1 : 0, 0,
                0, 0, "", "", 0);
    VEL_SetDensity(hard ? 255 : 160);
    VEL_SetAlpha(hard ? 100 : 80);
    VEL_SetRotateBrushMode(v == kRotated ? 1 : 0, 33);
    if (blend) {
        vel::PaintState& p = vel::engine().paint;
        for (std::size_t i = 0; i < p.blend_buffer.size(); ++i)
            p.blend_buffer[i] = static_cast<uint16_t>(i * 37);
    }
}

void BM_Stroke(benchmark::State& state) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    const Variant v = static_cast<Variant>(state.range(1));
    setup(size, v);
    for (auto _ : state) {
        for (int32_t i = 0; i < 1000; ++i) {
            VEL_DrawDabGrit(300 + (i * 7) % 1400, 300 + (i * 3) % 1400, 0xC000, 0x4000, 0x2000);
            VEL_DecDrawingLength();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["dabs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    VEL_DeleteImage();
}

BENCHMARK(BM_Stroke)
    ->ArgNames({"size", "variant"})
    ->ArgsProduct({{16, 64, 256}, {kPlain, kGrit, kBlendRemix, kRotated, kHard}})
    ->Unit(benchmark::kMillisecond);

// The peer: the same 1000 dab positions, soft (hardness 0.5, opacity 0.8)
// or hard and opaque, committed once per stroke.
void BM_MyPaintStroke(benchmark::State& state) {
    omp_set_num_threads(1);
    const float radius = static_cast<float>(state.range(0)) / 2.0f;
    const bool hard = state.range(1) == kHard;
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kCanvas, kCanvas);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    for (auto _ : state) {
        mypaint_surface_begin_atomic(surface);
        for (int32_t i = 0; i < 1000; ++i)
            mypaint_surface_draw_dab(surface, static_cast<float>(300 + (i * 7) % 1400),
                                     static_cast<float>(300 + (i * 3) % 1400), radius, 0.75f, 0.25f, 0.125f,
                                     hard ? 1.0f : 0.8f, hard ? 1.0f : 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["dabs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    mypaint_surface_unref(surface);
}

BENCHMARK(BM_MyPaintStroke)
    ->ArgNames({"size", "variant"})
    ->ArgsProduct({{16, 64, 256}, {kPlain, kHard}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
