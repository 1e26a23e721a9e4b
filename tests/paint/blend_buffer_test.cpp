/*
 * Checks how a brush-sized square of a surface is mixed with the primary colour into the blend
 * buffer, and how that buffer is then filtered or cleared. Most tests first fill the buffer with
 * 0x0123, so a value that was not written can be told from one that was. Loads are compared pixel
 * by pixel with a plain recalculation, inside the canvas and across its edges. Layers, mask, brush
 * and blend buffer are shared engine state, so the fixture sets up layer, size, strength and
 * colour before a test and resets the brush after it.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "paint/blend_buffer.h"
#include "support/document.h"

namespace vel {
namespace {

class BlendBuffer : public test::DocumentTest {
  protected:
    static constexpr int32_t kB = 8;

    // The strength must not be 0, or the loaders would leave the buffer as it is. The size of kB
    // fixes the square that the tests walk.
    void SetUp() override {
        DocumentTest::SetUp();
        VEL_CreateLayer(2, kW, kH);
        VEL_SetSize(kB);
        VEL_SetBlendStrength(128);
        VEL_SetColor16(0x1000, 0x8000, 0xFFFF);
    }
    // Brush settings outlive documents: leave them as the next test expects.
    void TearDown() override {
        engine().paint.brush = BrushSettings{};
        DocumentTest::TearDown();
    }

    // A row is kS pixels long whatever the brush size, so the square in use occupies the first kB
    // pixels of the first kB rows.
    static uint16_t* blend_px(int32_t bx, int32_t by) {
        return engine().paint.blend_buffer.data() + static_cast<size_t>(by) * 4 * kS +
               static_cast<size_t>(bx) * 4;
    }
    static void fill_blend(uint16_t v) {
        auto& b = engine().paint.blend_buffer;
        std::fill(b.data(), b.data() + b.size(), v);
    }
    // A layer with a varied picture: every alpha from 0 up, colours spread.
    static void fill_layer_pattern(int32_t slot) {
        uint16_t* px = engine().layers.slots[slot].pixels.data();
        for (int32_t i = 0; i < kW * kH; ++i, px += 4) {
            px[0] = static_cast<uint16_t>(i * 977);
            px[1] = static_cast<uint16_t>(65535 - i * 31);
            px[2] = static_cast<uint16_t>(i % 3 == 0 ? 65535 : i * 7);
            px[3] = static_cast<uint16_t>(i % 5 == 0 ? 0 : i * 523);
        }
    }

    // Points into the live brush settings, so it follows later colour changes.
    static const uint16_t* primary() { return engine().paint.brush.color; }
};

// One blend pixel as the loader defines it, written plainly.
std::vector<uint32_t> reference_pixel(const uint16_t* s, bool masked, uint32_t m, uint32_t amount, bool keep,
                                      const uint16_t* p) {
    // The amount runs from 0, all picture, to 256, all primary colour; the two weights add up to
    // 256, which the shift by 8 divides out.
    const uint32_t k = 256 - amount;
    uint32_t sa = s[3];
    if (masked) {
        // Below full, the mask value comes out one lower, for example 1000 * 65535 >> 16 = 999,
        // and a mask value of 1 hides the pixel entirely.
        const uint32_t m2 = m == 65535 ? 65535 : (m * 65535) >> 16;
        sa = static_cast<uint32_t>((m2 / 65535.0) * sa);
    }
    // A transparent source has no colour to mix, so the primary colour is used unmixed. At amount
    // 100 alpha is 100 * 256 = 25600, or with keep 156 * 256 = 39936. The & 0xFF turns a weight of
    // 256 into 0, so amount 256 without keep gives alpha 0.
    if (sa == 0) return {p[0], p[1], p[2], ((keep ? k : amount) & 0xFF) * 256};
    std::vector<uint32_t> out(4);
    // Colour gets one added and is then limited: at amount 0, 0x2000 becomes 0x2001 and 65535
    // becomes 65536, cut to 0xFF00. Alpha below gets neither step.
    for (int c = 0; c < 3; ++c) out[c] = std::min(((s[c] * k + amount * p[c]) >> 8) + 1, 0xFF00u);
    out[3] = (sa * k + amount * p[3]) >> 8;
    return out;
}

TEST_F(BlendBuffer, AmountZeroOverOpaqueWhiteIsLimitedTo0xFF00) {
    VEL_CreateLayer(1, kW, kH);  // the background is made opaque white
    copy_blend_buffer(engine(), 20, 20, engine().layers.slots[1].pixels.data(), 0, 0);
    for (int32_t by = 0; by < kB; ++by)
        for (int32_t bx = 0; bx < kB; ++bx) {
            const uint16_t* px = blend_px(bx, by);
            ASSERT_EQ(px[0], 0xFF00);
            ASSERT_EQ(px[1], 0xFF00);
            ASSERT_EQ(px[2], 0xFF00);
            ASSERT_EQ(px[3], 65535);
        }
}

TEST_F(BlendBuffer, LoadsMatchTheReferenceInsideAndAcrossTheEdges) {
    struct Case {
        int32_t x, y, amount;
        uint8_t keep;
        bool mask;
    };
    // The square starts kB / 2 = 4 left of and above the position. At (20, 20) it lies inside, at
    // (1, 2) three columns and two rows fall off the canvas, and at (kW - 2, kH - 1) two columns
    // and three rows do.
    const Case cases[] = {
        {20, 20, 0, 0, false},       {20, 20, 256, 0, false},        {20, 20, 100, 0, false},
        {1, 2, 100, 0, false},       {kW - 2, kH - 1, 37, 0, false}, {0, 0, 256, 0, false},
        {2, 1, 100, 1, false},       {30, 30, 100, 0, true},         {kW - 1, 3, 200, 1, true},
        {-100000, 5, 100, 0, false},  // wholly off the canvas: all fill
    };
    fill_layer_pattern(2);
    for (int32_t i = 0; i < kW * kH; ++i) engine().mask.values[i] = static_cast<uint16_t>(i * 4099);
    const uint16_t* src = engine().layers.slots[2].pixels.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " amount " << c.amount << " keep "
                                        << int(c.keep) << " mask " << c.mask);
        engine().mask.enabled = c.mask ? 1 : 0;
        fill_blend(0x0123);
        copy_blend_buffer(engine(), c.x, c.y, src, c.amount, c.keep);
        const int32_t x0 = c.x - kB / 2, y0 = c.y - kB / 2;
        const bool clipped = x0 < 0 || y0 < 0 || x0 + kB > kW || y0 + kB > kH;
        for (int32_t by = 0; by < kB; ++by)
            for (int32_t bx = 0; bx < kB; ++bx) {
                const int32_t cx = x0 + bx, cy = y0 + by;
                std::vector<uint32_t> want;
                if (cx >= 0 && cy >= 0 && cx < kW && cy < kH) {
                    const size_t i = static_cast<size_t>(cy) * kW + cx;
                    want = reference_pixel(src + i * 4, c.mask, engine().mask.values[i], c.amount, c.keep,
                                           primary());
                } else if (!clipped) {
                    // Guards the test's own arithmetic: an unclipped square cannot hold a pixel
                    // off the canvas.
                    FAIL();
                } else if (c.keep) {
                    // With keep, off-canvas pixels retain their old colour and just alpha is set
                    // to full.
                    want = {0x0123, 0x0123, 0x0123, 65535};
                } else {
                    // Without keep they get the primary colour, as a transparent source pixel
                    // does.
                    want = {primary()[0], primary()[1], primary()[2], (uint32_t(c.amount) & 0xFF) * 256};
                }
                const uint16_t* px = blend_px(bx, by);
                for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(px[ch], want[ch]) << bx << "," << by << " ch " << ch;
            }
        // Beyond the square nothing is touched.
        ASSERT_EQ(blend_px(kB, 0)[0], 0x0123);
        ASSERT_EQ(blend_px(0, kB)[0], 0x0123);
    }
}

TEST_F(BlendBuffer, EachLoaderReadsItsOwnSurface) {
    // Four surfaces, each opaque with its own red: the current layer (2), a
    // named layer (4), the back buffer (layer 2 as last recorded) and the trace
    // layer (0). Amount 0 copies the picture: red + 1.
    for (int32_t slot : {0, 4}) VEL_CreateLayer(slot, kW, kH);
    auto fill = [](uint16_t* px, uint16_t red) {
        for (int32_t i = 0; i < kW * kH; ++i) {
            px[i * 4] = red;
            px[i * 4 + 3] = 65535;
        }
    };
    VEL_SetLayer(2);
    fill(engine().layers.slots[2].pixels.data(), 0x1000);
    // The order matters: the back buffer must take red 0x1000 before the layer changes to 0x2000,
    // so that the two sources give different results.
    VEL_SaveUndoBackBuffer(2);
    fill(engine().layers.slots[2].pixels.data(), 0x2000);  // not recorded
    fill(engine().layers.slots[4].pixels.data(), 0x3000);
    fill(engine().layers.slots[0].pixels.data(), 0x4000);
    struct Case {
        const char* name;
        void (*load)();
        uint16_t red;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // The last two rows expect 0x0123, meaning the load wrote nothing.
    const Case cases[] = {
        {"surface", [] { VEL_CopyBlendBufferSurface(10, 10, 0, 0); }, 0x2001},
        {"layer", [] { VEL_CopyBlendBufferLayer(4, 10, 10, 0); }, 0x3001},
        {"history", [] { VEL_CopyBlendBufferHistory(10, 10, 0); }, 0x1001},
        {"under layer", [] { VEL_CopyBlendBufferUnderLayer(10, 10, 0); }, 0x1001},
        {"trace", [] { VEL_CopyBlendBufferTrace(10, 10, 0); }, 0x4001},
        {"pointer", [] { VEL_DoCopyBlendBuffer(10, 10, engine().layers.slots[4].pixels.data(), 0, 0); },
         0x3001},
        {"empty slot", [] { VEL_CopyBlendBufferLayer(9, 10, 10, 0); }, 0x0123},
        {"bad slot", [] { VEL_CopyBlendBufferLayer(-1, 10, 10, 0); }, 0x0123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_blend(0x0123);
        c.load();
        EXPECT_EQ(blend_px(3, 3)[0], c.red);
    }
    VEL_DeleteLayer(0);
    fill_blend(0x0123);
    VEL_CopyBlendBufferTrace(10, 10, 0);
    EXPECT_EQ(blend_px(3, 3)[0], 0x0123);
    // The buffer can be filtered without a successful load before it; kind 290 inverts what is
    // there.
    VEL_FilterBlendBuffer(290, 0);
    EXPECT_EQ(blend_px(3, 3)[0], 65535 - 0x0123);
}

TEST_F(BlendBuffer, PositionsAtTheEndsOfTheRangeAreSafe) {
    const uint16_t* src = engine().layers.slots[2].pixels.data();
    // Taking 4 from INT32_MIN in 32 bits would overflow. The square must be recognised as wholly
    // off the canvas and filled with the primary colour; the mask load just has to return.
    for (int32_t x : {INT32_MIN, INT32_MAX}) {
        copy_blend_buffer(engine(), x, x == INT32_MIN ? INT32_MAX : INT32_MIN, src, 100, 0);
        EXPECT_EQ(blend_px(0, 0)[0], primary()[0]);
        copy_blend_buffer_mask(engine(), x, x, 100);
    }
    uint8_t rgba[4 * 4] = {};
    VEL_AdjustRGBA32RectByMaskAndTexture(rgba, INT32_MIN, INT32_MAX, 2, 2);
}

TEST_F(BlendBuffer, NothingIsLoadedWithBlendingOff) {
    fill_blend(0x0123);
    // Strength 0 turns off both loaders, even though amount, position and source are valid.
    VEL_SetBlendStrength(0);
    copy_blend_buffer(engine(), 20, 20, engine().layers.slots[2].pixels.data(), 0, 0);
    copy_blend_buffer_mask(engine(), 20, 20, 0);
    EXPECT_EQ(blend_px(0, 0)[0], 0x0123);
}

TEST_F(BlendBuffer, MaskMakerLoadMixesTheMaskWithTheBaseValue) {
    for (int32_t i = 0; i < kW * kH; ++i) engine().mask.values[i] = static_cast<uint16_t>(i * 4099);
    struct Case {
        uint16_t grey;  // primary R = G = B
        int32_t x, y, amount;
    };
    const Case cases[] = {
        {100, 20, 20, 50}, {0x8000, 20, 20, 0}, {0x8000, 0, 1, 128}, {0xF000, kW - 1, kH - 1, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        VEL_SetColor16(c.grey, c.grey, c.grey);
        fill_blend(0x0123);
        copy_blend_buffer_mask(engine(), c.x, c.y, c.amount);
        const uint32_t g = (3u * c.grey) / 3;
        // The base value is an inverted grey, 65280 - 0x8000 = 32512, except that greys under 256
        // give the full 65535. The greys used here stay below 65280, so the subtraction cannot
        // wrap.
        const uint32_t o = g < 256 ? 65535 : 65280 - g;
        const int32_t x0 = c.x - kB / 2, y0 = c.y - kB / 2;
        const bool clipped = x0 < 0 || y0 < 0 || x0 + kB > kW || y0 + kB > kH;
        for (int32_t by = 0; by < kB; ++by)
            for (int32_t bx = 0; bx < kB; ++bx) {
                const int32_t cx = x0 + bx, cy = y0 + by;
                uint32_t want;
                if (cx >= 0 && cy >= 0 && cx < kW && cy < kH) {
                    const uint32_t m = engine().mask.values[cy * kW + cx];
                    const uint32_t w = c.amount * o + m * (256 - c.amount);
                    // With amount 50, base 65535 and mask 0, w is 3276750 and the result 12799 + 1
                    // = 12800. The largest w below the limit gives exactly 65280, so the two
                    // branches meet without a jump.
                    want = w < 0xFF0000 ? (w >> 8) + 1 : 65280;
                } else {
                    ASSERT_TRUE(clipped);
                    // Off the canvas the base value is stored unmixed, without the added one.
                    want = o;
                }
                // The mask load stores one value per pixel, packed at the start of the row, but
                // rows keep the four-channel pitch of 4 * kS.
                ASSERT_EQ(engine().paint.blend_buffer[by * 4 * kS + bx], want) << bx << "," << by;
            }
    }
}

TEST_F(BlendBuffer, FiltersTheSquareInUse) {
    struct Case {
        int32_t kind, level;
        uint16_t in[4], out[4];
    };
    // 289 replaces the colours with their mean, (300 + 600 + 1200) / 3 = 700. 291 zeroes channels
    // below the threshold and 292 raises those above it to 65280; a channel equal to it stays.
    // Alpha is left alone, and 288 and 293 change nothing.
    const Case cases[] = {
        {289, 0, {300, 600, 1200, 5}, {700, 700, 700, 5}},
        {290, 0, {0, 1, 65535, 5}, {65535, 65534, 0, 5}},
        {291, 50, {32766, 32767, 32768, 5}, {0, 32767, 32768, 5}},  // t = 32767
        {292, 50, {32766, 32767, 32768, 5}, {32766, 32767, 65280, 5}},
        {291, -1, {0, 1, 65535, 5}, {0, 1, 65535, 5}},  // nothing lies below a negative level
        {292, 200, {0, 65535, 65535, 5}, {0, 65535, 65535, 5}},
        {288, 50, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {293, 50, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Fills one row and one column more than the square, so a filter that runs too far is
        // noticed.
        for (int32_t by = 0; by <= kB; ++by)
            for (int32_t bx = 0; bx <= kB; ++bx) std::memcpy(blend_px(bx, by), c.in, sizeof c.in);
        filter_blend_buffer(engine(), c.kind, c.level);
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(blend_px(kB - 1, kB - 1)[ch], c.out[ch]);
            EXPECT_EQ(blend_px(kB, 0)[ch], c.in[ch]);  // outside the square
        }
    }
}

// Unlike the filters, clearing is not limited to the brush square.
TEST_F(BlendBuffer, ClearZeroesTheWholeBuffer) {
    fill_blend(0x7777);
    VEL_ClearBlendBuffer();
    const auto& b = engine().paint.blend_buffer;
    EXPECT_EQ(b.size(), static_cast<size_t>(kS) * kS * 4);
    EXPECT_TRUE(std::all_of(b.data(), b.data() + b.size(), [](uint16_t v) { return v == 0; }));
}

}  // namespace
}  // namespace vel
