// Speed of the layer compositor (VEL_MergeLayer on a 4096 x 4096 canvas) by
// mode, source coverage and instruction set, of the run-length line codec, of
// a plain copy of the same bytes as the memory bound, and of pixman's
// compositing of the same picture in its 8-bit format as the peer. Items are
// pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <pixman.h>

#include "core/engine.h"
#include "platform/cpu.h"
#include "velcore.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr std::size_t kPixels = std::size_t{kSide} * kSide;

uint32_t next(uint32_t& s) {
    s = s * 1103515245u + 12345u;
    return s >> 8;
}

// Slot 2 is the source, slot 1 the opaque background it is merged into.
struct Document {
    std::vector<uint16_t> background;
    Document() {
        VEL_CreateImage(nullptr, kSide, kSide, 64, 0);
        VEL_CreateLayer(1, kSide, kSide);
        VEL_CreateLayer(2, kSide, kSide);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        background.resize(kPixels * 4);
        uint32_t s = 5;
        for (std::size_t i = 0; i < kPixels; ++i) {
            for (int k = 0; k < 3; ++k) background[i * 4 + k] = static_cast<uint16_t>(next(s));
            background[i * 4 + 3] = 65535;
        }
    }
    ~Document() { VEL_DeleteImage(); }

    // coverage 0: mostly opaque (one pixel in ten partly transparent);
    // coverage 1: half transparent (alternate 64-pixel spans empty, the rest
    // of random alpha).
    void source(int coverage) {
        uint16_t* p = vel::engine().layers.slots[2].pixels.data();
        uint32_t s = 9;
        for (std::size_t i = 0; i < kPixels; ++i) {
            for (int k = 0; k < 3; ++k) p[i * 4 + k] = static_cast<uint16_t>(next(s));
            const uint32_t r = next(s);
            if (coverage == 0)
                p[i * 4 + 3] = r % 10 == 0 ? static_cast<uint16_t>(r) : 65535;
            else
                p[i * 4 + 3] = (i / 64) % 2 ? 0 : static_cast<uint16_t>(r | 1);
        }
    }
    void reset_destination() {
        std::memcpy(vel::engine().layers.slots[1].pixels.data(), background.data(), kPixels * 8);
    }
};

Document& document() {
    static Document d;
    return d;
}

const char* const kModes[] = {"Normal", "Multiply", "Soft Light", "Alpha Smooth Lum"};

const vel::platform::Isa kIsas[] = {vel::platform::Isa::kScalar, vel::platform::Isa::kSse2,
                                    vel::platform::Isa::kAvx2};

// range(0): index into kModes; range(1): source coverage; range(2): index
// into kIsas (the engine runs the widest form up to it); range(3): threads.
void BM_MergeLayer(benchmark::State& state) {
    Document& d = document();
    const vel::platform::Isa isa = kIsas[state.range(2)];
    if (vel::platform::detected_isa() < isa) {
        state.SkipWithError("instruction set not available");
        return;
    }
    vel::platform::limit_isa(isa);
    VEL_SetThreadCount(static_cast<int32_t>(state.range(3)));
    const char* mode = kModes[state.range(0)];
    VEL_SetLayerOptions(2, 1, 0, 100, mode);
    d.source(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        d.reset_destination();
        state.ResumeTiming();
        VEL_MergeLayer(2, 1);
        benchmark::ClobberMemory();
    }
    vel::platform::clear_isa_limit();
    VEL_SetThreadCount(1);
    state.SetLabel(std::string(mode) + (state.range(1) ? ", half transparent, " : ", mostly opaque, ") +
                   vel::platform::isa_name(isa) + ", " + std::to_string(state.range(3)) + " threads");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_MergeLayer)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1, 2}, {1}})
    ->Args({0, 0, 2, 4})
    ->Args({0, 1, 2, 4})
    ->Args({2, 1, 2, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same pictures in pixman's premultiplied 8-bit format.
struct PixmanPictures {
    std::vector<uint32_t> source[2], background, dest;
    pixman_image_t* src[2] = {};
    pixman_image_t* dst = nullptr;
    PixmanPictures() {
        uint32_t s = 5;
        background.resize(kPixels);
        for (std::size_t i = 0; i < kPixels; ++i) {
            uint32_t c = 0xFF000000u;
            for (int k = 0; k < 3; ++k) c |= (next(s) >> 8 & 0xFFu) << (8 * k);
            background[i] = c;
        }
        dest = background;
        for (int coverage = 0; coverage < 2; ++coverage) {
            source[coverage].resize(kPixels);
            s = 9;
            for (std::size_t i = 0; i < kPixels; ++i) {
                uint32_t rgb[3];
                for (uint32_t& v : rgb) v = next(s) >> 8 & 0xFFu;
                const uint32_t r = next(s);
                uint32_t a = coverage == 0 ? (r % 10 == 0 ? (r >> 8 & 0xFFu) : 255u)
                                           : ((i / 64) % 2 ? 0u : ((r | 0x100u) >> 8 & 0xFFu));
                uint32_t c = a << 24;
                for (int k = 0; k < 3; ++k) c |= (rgb[k] * a / 255u) << (8 * k);
                source[coverage][i] = c;
            }
            src[coverage] =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, source[coverage].data(), kSide * 4);
        }
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, dest.data(), kSide * 4);
    }
    ~PixmanPictures() {
        for (pixman_image_t* i : src) pixman_image_unref(i);
        pixman_image_unref(dst);
    }
};

const pixman_op_t kPixmanOps[] = {PIXMAN_OP_OVER, PIXMAN_OP_MULTIPLY, PIXMAN_OP_SOFT_LIGHT};
const char* const kPixmanNames[] = {"OVER", "MULTIPLY", "SOFT_LIGHT"};

// range(0): index into kPixmanOps; range(1): source coverage.
void BM_PixmanComposite(benchmark::State& state) {
    static PixmanPictures p;
    const int coverage = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(p.dest.data(), p.background.data(), kPixels * 4);
        state.ResumeTiming();
        pixman_image_composite32(kPixmanOps[state.range(0)], p.src[coverage], nullptr, p.dst, 0, 0, 0, 0, 0,
                                 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string("pixman ") + kPixmanNames[state.range(0)] +
                   (coverage ? ", half transparent" : ", mostly opaque"));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_PixmanComposite)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain copy of one layer plane's bytes: what the memory system allows.
void BM_Memcpy(benchmark::State& state) {
    std::vector<uint16_t> a(kPixels * 4, 1), b(kPixels * 4, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kPixels * 8);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// One row of pixels out and back in: runs of 1..16 equal pixels.
void BM_LineCodec(benchmark::State& state) {
    std::vector<uint16_t> line(kSide * 4), back(kSide * 4);
    uint32_t s = 3;
    for (int32_t x = 0; x < kSide;) {
        const int32_t run = static_cast<int32_t>(next(s) % 16) + 1;
        const uint32_t c = next(s);
        for (int32_t k = 0; k < run && x < kSide; ++k, ++x)
            for (int ch = 0; ch < 4; ++ch) line[x * 4 + ch] = static_cast<uint16_t>(c >> (ch * 4));
    }
    std::vector<uint8_t> stream(kSide * 5);
    for (auto _ : state) {
        const int32_t n = VEL_RLECompressRGBA64ToRGBA32(line.data(), stream.data(), kSide);
        benchmark::DoNotOptimize(n);
        VEL_RLEUncompressRGBA32ToRGBA64(stream.data(), back.data(), kSide);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide);
}
BENCHMARK(BM_LineCodec);

}  // namespace

BENCHMARK_MAIN();
