// The view renderer on a 1920 x 1080 view of a 4096 x 4096 document, at 1:1,
// reduced by 2 and enlarged by 3, with 1, 8 and 32 visible layers, with and
// without the mask tint; beside it a plain streaming read of the same layer
// rows, so that the renderer's read rate can be set against the memory's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <pixman.h>

#include "core/engine.h"
#include "platform/cpu.h"
#include "velcore.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kViewW = 1920;
constexpr int32_t kViewH = 1080;

// Layer modes of the mixed stacks, bottom up above the background; the Layer
// Mask masks the layer below it.
const char* const kMixed[] = {"Multiply", "Screen", "Overlay", "Layer Mask", "Normal", "Soft Light", "Add"};

int32_t g_layers = 0;
bool g_mixed = false;

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}

// Builds the document once per stack: the background and layers - 1 layers
// of noise, a quarter of each layer transparent in 64-pixel patches.
void ensure_document(int32_t layers, bool mixed) {
    if (g_layers == layers && g_mixed == mixed) return;
    if (g_layers) VEL_DeleteImage();
    VEL_CreateImage(nullptr, kSide, kSide, 16, 0);
    VEL_SetViewSize(kViewW, kViewH);
    for (int32_t slot = 1; slot <= layers; ++slot) {
        VEL_CreateLayer(slot, kSide, kSide);
        const char* mode = slot == 1 || !mixed ? "Normal" : kMixed[(slot - 2) % 7];
        VEL_SetLayerOptions(slot, 1, 0, slot == 1 ? 100 : 80, mode);
        if (slot == 1) continue;
        uint16_t* px = vel::engine().layers.slots[slot].pixels.data();
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x, px += 4) {
                const uint32_t h =
                    hash(static_cast<uint32_t>(y * kSide + x) + static_cast<uint32_t>(slot) * 977u);
                const bool clear =
                    (hash(static_cast<uint32_t>((y / 64) * 64 + x / 64 + slot * 131)) & 3) == 0;
                px[0] = static_cast<uint16_t>(h);
                px[1] = static_cast<uint16_t>(h >> 8);
                px[2] = static_cast<uint16_t>(h >> 16);
                px[3] = clear ? 0 : static_cast<uint16_t>(0x4000 | (h >> 17));
            }
    }
    VEL_SetLayer(1);
    g_layers = layers;
    g_mixed = mixed;
}

// Args: layers, mixed modes, scale case (0 1:1, 1 reduce by 2, 2 enlarge by 3), tint,
// instruction set (0 scalar, 1 SSE2, 2 AVX2, 3 the widest the processor has),
// threads.
void BM_Render(benchmark::State& state) {
    const vel::platform::Isa kIsas[] = {vel::platform::Isa::kScalar, vel::platform::Isa::kSse2,
                                        vel::platform::Isa::kAvx2};
    if (state.range(4) < 3) {
        const vel::platform::Isa isa = kIsas[state.range(4)];
        if (vel::platform::detected_isa() < isa) {
            state.SkipWithError("instruction set not available");
            return;
        }
        vel::platform::limit_isa(isa);
    }
    VEL_SetThreadCount(static_cast<int32_t>(state.range(5)));
    const int32_t layers = static_cast<int32_t>(state.range(0));
    ensure_document(layers, state.range(1) != 0);
    const int32_t scale = static_cast<int32_t>(state.range(2));
    vel::Engine& e = vel::engine();
    VEL_SetScale(scale == 2 ? 3 : 1, scale == 1 ? 2 : 1);
    VEL_DisplayMask(static_cast<int32_t>(state.range(3)));
    VEL_EnableMask(1);
    VEL_SetMaskOptions(255, 0, 0, 0, 0, 255, 0);
    // Close the left half of the mask so the tint has work to do.
    for (int32_t y = 0; y < kSide; ++y) std::memset(&e.mask.values[static_cast<size_t>(y) * kSide], 0, kSide);

    const int32_t cw = scale == 1 ? 2 * kViewW : (scale == 2 ? kViewW / 3 : kViewW);
    const int32_t ch = scale == 1 ? 2 * kViewH : (scale == 2 ? kViewH / 3 : kViewH);
    std::vector<uint8_t> view(static_cast<size_t>(kViewW) * 3 * kViewH);
    for (auto _ : state) {
        VEL_Render(view.data(), kViewW * 3, 0, 0, cw, ch);
        benchmark::ClobberMemory();
    }
    const int64_t stacked = (scale == 2 ? int64_t{kViewW / 3} * (kViewH / 3) : int64_t{kViewW} * kViewH);
    state.SetItemsProcessed(state.iterations());  // frames
    state.SetBytesProcessed(state.iterations() * stacked * 8 * layers);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    VEL_DisplayMask(0);
    vel::platform::clear_isa_limit();
    VEL_SetThreadCount(1);
}

// The peer: pixman laying `layers - 1` premultiplied 8-bit layers of the same
// view size over an opaque background with OVER, then converting to 24-bit.
void BM_PixmanStack(benchmark::State& state) {
    const int32_t layers = static_cast<int32_t>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(kViewW) * kViewH;
    std::vector<std::vector<uint32_t>> planes(static_cast<std::size_t>(layers), std::vector<uint32_t>(n));
    for (int32_t l = 0; l < layers; ++l)
        for (std::size_t i = 0; i < n; ++i) {
            const uint32_t h = hash(static_cast<uint32_t>(i) + static_cast<uint32_t>(l) * 977u);
            const uint32_t a =
                l == 0 ? 255u
                       : ((hash(static_cast<uint32_t>(i / 64 + l * 131)) & 3) == 0 ? 0u : 0x40u | (h >> 26));
            uint32_t c = a << 24;
            for (int k = 0; k < 3; ++k) c |= ((h >> (8 * k) & 0xFFu) * a / 255u) << (8 * k);
            planes[static_cast<std::size_t>(l)][i] = c;
        }
    std::vector<pixman_image_t*> images;
    for (auto& p : planes)
        images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kViewW, kViewH, p.data(), kViewW * 4));
    std::vector<uint32_t> out(n);
    std::vector<uint8_t> view(n * 3);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kViewW, kViewH, out.data(), kViewW * 4);
    pixman_image_t* rgb = pixman_image_create_bits(PIXMAN_r8g8b8, kViewW, kViewH,
                                                   reinterpret_cast<uint32_t*>(view.data()), kViewW * 3);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, images[0], nullptr, dst, 0, 0, 0, 0, 0, 0, kViewW, kViewH);
        for (int32_t l = 1; l < layers; ++l)
            pixman_image_composite32(PIXMAN_OP_OVER, images[static_cast<std::size_t>(l)], nullptr, dst, 0, 0,
                                     0, 0, 0, 0, kViewW, kViewH);
        pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, rgb, 0, 0, 0, 0, 0, 0, kViewW, kViewH);
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* i : images) pixman_image_unref(i);
    pixman_image_unref(dst);
    pixman_image_unref(rgb);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A plain read of the same layers over the 1:1 view's rectangle.
void BM_StreamRead(benchmark::State& state) {
    const int32_t layers = static_cast<int32_t>(state.range(0));
    ensure_document(layers, state.range(1) != 0);
    uint64_t sum = 0;
    for (auto _ : state) {
        for (int32_t slot = 1; slot <= layers; ++slot) {
            const uint16_t* px = vel::engine().layers.slots[slot].pixels.data();
            for (int32_t y = 0; y < kViewH; ++y) {
                const uint64_t* row =
                    reinterpret_cast<const uint64_t*>(px + static_cast<size_t>(y) * kSide * 4);
                for (int32_t x = 0; x < kViewW; ++x) sum += row[x];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kViewW} * kViewH * 8 * layers);
}

}  // namespace

// Each stack's streaming read runs right before its renders, so every
// document is built once.
int main(int argc, char** argv) {
    // Background + 8 Normal layers at 1:1 by instruction set, beside pixman.
    const int kLevels[][2] = {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 4}, {2, 8}};  // instruction set, threads
    for (const auto& level : kLevels)
        benchmark::RegisterBenchmark("BM_Render", BM_Render)
            ->Args({9, 0, 0, 0, level[0], level[1]})
            ->ArgNames({"layers", "mixed", "scale", "tint", "isa", "threads"})
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PixmanStack", BM_PixmanStack)
        ->Args({9})
        ->ArgNames({"layers"})
        ->Unit(benchmark::kMillisecond);
    for (int layers : {1, 8, 32})
        for (int mixed : {0, 1}) {
            if (layers == 1 && mixed) continue;
            benchmark::RegisterBenchmark("BM_StreamRead", BM_StreamRead)
                ->Args({layers, mixed})
                ->ArgNames({"layers", "mixed"})
                ->Unit(benchmark::kMillisecond);
            for (int scale : {0, 1, 2})
                for (int tint : {0, 1})
                    benchmark::RegisterBenchmark("BM_Render", BM_Render)
                        ->Args({layers, mixed, scale, tint, 3, 1})
                        ->ArgNames({"layers", "mixed", "scale", "tint", "isa", "threads"})
                        ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_layers) VEL_DeleteImage();
    return 0;
}
