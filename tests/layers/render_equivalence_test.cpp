// The view at 1:1 against the flattened picture laid over the checkerboard.
// They agree exactly wherever a pixel sees at most one blend; the view's
// known differences are stated where they apply: several blends (the view
// keeps its running result unrounded, so it may differ by one step), an
// almost opaque Normal entry (the view shows it outright) and a background
// that is not opaque (the view draws it opaque).
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/engine.h"
#include "velcore.h"

namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 64;

uint16_t* make_layer(int32_t slot, const char* mode, int32_t percent, int32_t visible = 1) {
    VEL_CreateLayer(slot, kW, kH);
    VEL_SetLayerOptions(slot, visible, 0, percent, mode);
    return vel::engine().layers.slots[slot].pixels.data();
}

void put(uint16_t* plane, int32_t x, int32_t y, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    uint16_t* p = plane + 4 * (y * kW + x);
    p[0] = static_cast<uint16_t>(r), p[1] = static_cast<uint16_t>(g), p[2] = static_cast<uint16_t>(b);
    p[3] = static_cast<uint16_t>(a);
}

// A varied but repeatable 16-bit value.
uint32_t wave(int32_t x, int32_t y, uint32_t k) {
    return (x * 977u + y * 1553u + k * 7919u) * 2654435761u >> 16;
}

// The flattened 16-bit pixel laid over the checkerboard, as output bytes.
void over_checker(const uint16_t* px, int32_t x, int32_t y, uint8_t bgr[3]) {
    uint32_t c[3] = {px[0], px[1], px[2]};
    const uint32_t a = px[3];
    if (a < 65535) {
        const uint32_t cell = ((x / 32 + y / 32) % 2) ? 0x9FFF : 0xFFFF;
        for (uint32_t& v : c) v = (((a * v) >> 8) + ((cell * (65535 - a)) >> 8)) >> 8;
    }
    bgr[0] = static_cast<uint8_t>(c[2] >> 8);
    bgr[1] = static_cast<uint8_t>(c[1] >> 8);
    bgr[2] = static_cast<uint8_t>(c[0] >> 8);
}

enum class Expect { Exact, WithinOne, Stated };

class RenderEquivalence : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, 8, 0);
        VEL_SetViewSize(kW, kH);
    }
    void TearDown() override { VEL_DeleteImage(); }

    static std::vector<uint16_t> flatten() {
        std::vector<uint16_t> flat(kW * kH * 4, 0);
        VEL_MergeRect(flat.data(), 0, 0, kW, kH);
        return flat;
    }

    // Renders the whole canvas and checks every pixel by `rule`, which gives
    // the flattened picture to compare with and may state the bytes instead.
    template <class Rule>
    void check(Rule rule) {
        std::vector<uint8_t> view(kW * kH * 3, 0);
        VEL_Render(view.data(), kW * 3, 0, 0, kW, kH);
        int exact = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint8_t want[3];
                const std::vector<uint16_t>* flat = nullptr;
                const Expect e = rule(x, y, flat, want);
                if (e != Expect::Stated) over_checker(&(*flat)[4 * (y * kW + x)], x, y, want);
                const uint8_t* got = &view[3 * (y * kW + x)];
                for (int c = 0; c < 3; ++c) {
                    if (e == Expect::WithinOne)
                        ASSERT_LE(std::abs(got[c] - want[c]), 1) << x << "," << y << " byte " << c;
                    else
                        ASSERT_EQ(got[c], want[c]) << x << "," << y << " byte " << c;
                }
                exact += e == Expect::Exact;
            }
        EXPECT_GT(exact, kW * kH / 4);
    }
};

// Bands of columns, each with one layer drawn over an opaque background:
// Multiply 75 %, Screen 50 %, Difference, Add 30 %, Overlay 60 %, Normal at
// partial and near-full alpha; an overlap band where two layers meet, and a
// band of rows where the background itself is not opaque.
TEST_F(RenderEquivalence, BlendModesOverTheBackground) {
    uint16_t* bg = make_layer(1, "Normal", 100);
    const struct {
        int32_t slot;
        const char* mode;
        int32_t percent;
        int32_t x0, x1;
    } bands[] = {{2, "Multiply", 75, 0, 8},      {3, "Screen", 50, 8, 16},   {4, "Difference", 100, 16, 24},
                 {5, "Add", 30, 24, 32},         {6, "Overlay", 60, 32, 40}, {7, "Normal", 70, 40, 48},
                 {8, "Soft Light", 100, 48, 52}, {9, "Normal", 100, 52, 56}};
    for (const auto& b : bands) make_layer(b.slot, b.mode, b.percent);
    VEL_SetLayer(2);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            put(bg, x, y, wave(x, y, 1), wave(x, y, 2), wave(x, y, 3), y >= 56 ? 0x4000 : 65535);
            for (const auto& b : bands) {
                if (x < b.x0 || x >= b.x1) continue;
                const uint32_t a = (x + y) % 5 == 0 ? 0 : 0x1000 + wave(x, y, 4) % 0xE000;
                put(vel::engine().layers.slots[b.slot].pixels.data(), x, y, wave(x, y, 5), wave(x, y, 6),
                    wave(x, y, 7), b.slot == 9 ? 0xFF80 : a);
            }
            // Two blends where Multiply and Screen overlap.
            if (x >= 4 && x < 8 && y < 16)
                put(vel::engine().layers.slots[3].pixels.data(), x, y, 0x9000, 0x2000, 0x7000, 0xA000);
        }

    const std::vector<uint16_t> as_is = flatten();
    // The view draws the background opaque: where it is not, the view equals
    // the flattened picture of the same document with an opaque background.
    for (int32_t i = 0; i < kW * kH; ++i) bg[4 * i + 3] = 65535;
    const std::vector<uint16_t> opaque_bg = flatten();

    const uint16_t* top = vel::engine().layers.slots[9].pixels.data();
    check([&](int32_t x, int32_t y, const std::vector<uint16_t>*& flat, uint8_t want[3]) {
        flat = y >= 56 ? &opaque_bg : &as_is;
        if (x >= 52 && x < 56) {
            // Alpha 0xFF80 in Normal at 100 %: the view shows the entry's own
            // colour, the merge lets 0.2 % of what lies below through.
            const uint16_t* t = top + 4 * (y * kW + x);
            want[0] = static_cast<uint8_t>(t[2] >> 8);
            want[1] = static_cast<uint8_t>(t[1] >> 8);
            want[2] = static_cast<uint8_t>(t[0] >> 8);
            return Expect::Stated;
        }
        if (x >= 4 && x < 8 && y < 16) return Expect::WithinOne;
        return Expect::Exact;
    });
}

// Over a hidden background: the first entry is taken as it is, a Layer Mask
// weights the entry below it, an alpha mode rewrites its pixels, and what
// stays transparent shows the checkerboard.
TEST_F(RenderEquivalence, MaskAndAlphaModesOverTheCheckerboard) {
    make_layer(1, "Normal", 100, 0);
    uint16_t* low = make_layer(2, "Normal", 80);
    uint16_t* mask = make_layer(3, "Layer Mask", 100);
    uint16_t* shade = make_layer(4, "Alpha Shader", 100);
    VEL_SetLayer(2);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            if (x < 40)
                put(low, x, y, wave(x, y, 1), wave(x, y, 2), wave(x, y, 3), (x * 4093u + y * 311u) % 65536);
            if (y < 32) put(mask, x, y, wave(x, y, 4), wave(x, y, 5), wave(x, y, 6), y < 8 ? 0 : 65535);
            if (x >= 48) put(shade, x, y, 0, 0, 0, wave(x, y, 7));
        }
    const std::vector<uint16_t> flat_all = flatten();
    check([&](int32_t x, int32_t y, const std::vector<uint16_t>*& flat, uint8_t*) {
        flat = &flat_all;
        // The Layer Mask and the alpha mode both visit every pixel, so where
        // the low layer has something they add a second blend over it.
        const uint16_t* l = low + 4 * (y * kW + x);
        return (x < 40 && l[3] != 0) ? Expect::WithinOne : Expect::Exact;
    });
}

}  // namespace
