/*
 * Checks the life of the engine's paint layer, the buffer that collects a stroke before it is
 * merged into a canvas layer, along with two calls that recolour nearly transparent pixels. Tests
 * write pixels straight into that buffer and widen its touched rectangle by hand, then create,
 * blur, clear or merge through the exported calls. Expected values come from plain arithmetic on
 * the stroke or on copies taken before a merge, because a merge zeroes the paint. Layer 3 is the
 * merge target throughout.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

class PaintLayer : public test::DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        VEL_CreateLayer(3, kW, kH);
        VEL_SetLayerOptions(3, 1, 0, 100, "Normal");
        VEL_SetLayer(3);
    }
    static LayerSlot& paint() { return engine().paint.paint_layer; }
    // A stroke straight into the paint layer: rows y0..y1-1, columns x0..x1-1,
    // with alpha varying (some pixels fully transparent).
    static void stroke(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        LayerSlot& p = paint();
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                uint16_t* px = p.pixels.data() + (y * kW + x) * 4;
                px[0] = static_cast<uint16_t>(x * 1000);
                px[1] = static_cast<uint16_t>(y * 1200);
                px[2] = 0x8000;
                // Alpha is 0 on every fourth diagonal and otherwise x * y * 97 cut to 16 bits: (5,
                // 6) gives 2910, (5, 7) gives 0.
                px[3] = static_cast<uint16_t>((x + y) % 4 == 0 ? 0 : (x * y * 97) % 65536);
            }
        // Writing pixels directly bypasses the engine's own bookkeeping, so the touched rectangle
        // must be widened here or a merge would pass over the stroke. Right and bottom are
        // exclusive.
        p.left = std::min(p.left, x0);
        p.top = std::min(p.top, y0);
        p.right = std::max(p.right, x1);
        p.bottom = std::max(p.bottom, y1);
    }
    static bool all_zero(const LayerSlot& p) {
        return std::all_of(p.pixels.data(), p.pixels.data() + p.pixels.size(),
                           [](uint16_t v) { return v == 0; });
    }
    // Empty is stored inside out, left and top at the far edge and right and bottom at 0, so the
    // first min and max against it yield exactly the new stroke's bounds.
    static void expect_empty_rect() {
        EXPECT_EQ(paint().left, kW);
        EXPECT_EQ(paint().top, kH);
        EXPECT_EQ(paint().right, 0);
        EXPECT_EQ(paint().bottom, 0);
    }
};

TEST_F(PaintLayer, CreateAllocatesOnceThenOnlySetsOptions) {
    EXPECT_FALSE(paint().pixels);
    VEL_CreatePaintLayer(100, "Multiply");
    ASSERT_TRUE(paint().pixels);
    EXPECT_EQ(paint().pixels.size(), static_cast<size_t>(kW) * kH * 4);
    EXPECT_EQ(paint().width, kW);
    EXPECT_EQ(paint().height, kH);
    EXPECT_EQ(paint().pitch, 4 * kW);
    EXPECT_TRUE(all_zero(paint()));
    expect_empty_rect();
    EXPECT_EQ(paint().opacity, 256);
    EXPECT_EQ(paint().mode, 1);
    EXPECT_STREQ(paint().modeName, "Multiply");
    EXPECT_EQ(paint().visible, 1);
    EXPECT_EQ(paint().alphaLock, 0);

    stroke(1, 1, 4, 4);
    const uint16_t* pixels = paint().pixels.data();
    VEL_CreatePaintLayer(50, "Overlay");
    // The same address shows that a second create keeps the buffer and changes only the options.
    EXPECT_EQ(paint().pixels.data(), pixels);
    EXPECT_EQ(paint().right, 4);  // the stroke stays
    EXPECT_EQ(paint().opacity, 128);
    EXPECT_EQ(paint().mode, 8);

    // A name of 60 characters is not stored: the old text stays while the mode still falls back to
    // 0. A null name behaves the same way.
    const std::string long_name(60, 'x');
    VEL_CreatePaintLayer(50, long_name.c_str());
    EXPECT_STREQ(paint().modeName, "Overlay");
    EXPECT_EQ(paint().mode, 0);
    VEL_CreatePaintLayer(10, nullptr);
    EXPECT_STREQ(paint().modeName, "Overlay");
    EXPECT_EQ(paint().mode, 0);
    // Opacity is percent * 256 / 100 cut to a whole number: 10 gives 25.6, stored as 25.
    EXPECT_EQ(paint().opacity, 25);
}

TEST_F(PaintLayer, ClearDeleteAndTheEarlierClear) {
    VEL_ClearPaintLayer();  // no paint layer: nothing
    VEL_CreatePaintLayer(100, "Normal");
    stroke(10, 10, 20, 20);
    // This variant zeroes the touched rectangle and fills everything outside it with 65535 in all
    // four channels, then empties the rectangle.
    VEL_ClearPaintLayer_old();
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(paint().pixels[(y * kW + x) * 4 + c], inside ? 0 : 65535) << x << "," << y;
        }
    expect_empty_rect();
    // The rectangle is already empty here while the pixels outside the stroke hold 65535, so this
    // clear has to cover the whole buffer rather than the rectangle.
    VEL_ClearPaintLayer();
    EXPECT_TRUE(all_zero(paint()));
    VEL_DeletePaintLayer();
    EXPECT_FALSE(paint().pixels);
    VEL_MergePaintLayer(3);  // nothing to merge
    VEL_CreatePaintLayer(100, "Normal");
    EXPECT_TRUE(paint().pixels);
}

TEST_F(PaintLayer, CommitAfterClearChangesNothing) {
    uint16_t* layer = engine().layers.slots[3].pixels.data();
    // The pattern varies colour and alpha over the whole layer, so a stray write is likely to show
    // in the comparison.
    for (int32_t i = 0; i < kW * kH * 4; ++i) layer[i] = static_cast<uint16_t>(i * 31);
    const auto before = layer_pixels(3);
    VEL_CreatePaintLayer(100, "Normal");
    stroke(5, 5, 30, 30);
    VEL_ClearPaintLayer();
    VEL_MergePaintLayer(3);
    EXPECT_EQ(layer_pixels(3), before);
}

TEST_F(PaintLayer, CommitLaysTheTouchedRectangleAndClears) {
    // Over a transparent layer the compositor keeps the source colour and
    // takes alpha (A * opacity) >> 8; transparent stroke pixels leave it alone.
    uint16_t* layer = engine().layers.slots[3].pixels.data();
    // Pixels the stroke leaves transparent must still hold this colour after the merge, which
    // shows that their colour is not overwritten either.
    for (int32_t i = 0; i < kW * kH; ++i) layer[i * 4 + 0] = 0x0101;  // colour only, alpha 0
    const auto before = layer_pixels(3);
    VEL_CreatePaintLayer(50, "Normal");
    stroke(5, 6, 30, 20);
    std::vector<uint16_t> want = before;
    for (int32_t y = 6; y < 20; ++y)
        for (int32_t x = 5; x < 30; ++x) {
            const uint16_t* s = paint().pixels.data() + (y * kW + x) * 4;
            if (s[3] == 0) continue;
            uint16_t* d = &want[(y * kW + x) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // 50 % opacity is 128, so the stroke's alpha of 2910 at (5, 6) arrives as 1455.
            d[3] = static_cast<uint16_t>((uint32_t{s[3]} * 128) >> 8);
        }
    // Paint outside the touched rectangle is not committed.
    paint().pixels[(40 * kW + 40) * 4 + 3] = 65535;
    VEL_MergePaintLayer(3);
    EXPECT_EQ(layer_pixels(3), want);
    // The stray alpha at (40, 40) lay outside the rectangle and must be gone too, so the merge
    // zeroes the entire buffer.
    EXPECT_TRUE(all_zero(paint()));
    expect_empty_rect();
}

TEST_F(PaintLayer, AVisibleLayerMaskAboveMasksTheCommit) {
    VEL_CreateLayer(4, kW, kH);
    uint16_t* mask = engine().layers.slots[4].pixels.data();
    for (int32_t i = 0; i < kW * kH; ++i) {
        mask[i * 4 + 0] = mask[i * 4 + 1] = mask[i * 4 + 2] = static_cast<uint16_t>(i * 211);
        mask[i * 4 + 3] = i % 7 == 0 ? 0 : 65535;  // alpha 0: that pixel is not masked
    }
    for (int32_t visible : {1, 0}) {
        SCOPED_TRACE(visible);
        VEL_SetLayerOptions(4, visible, 0, 100, "Layer Mask");
        // Both passes must start from a transparent layer, otherwise the second commit would blend
        // over the result of the first.
        std::memset(engine().layers.slots[3].pixels.data(), 0, engine().layers.slots[3].pixels.bytes());
        VEL_CreatePaintLayer(100, "Normal");
        stroke(0, 0, kW, kH);
        // The copy has to be taken before the merge, which clears the paint layer.
        std::vector<uint16_t> src(paint().pixels.data(), paint().pixels.data() + paint().pixels.size());
        VEL_MergePaintLayer(3);
        const auto out = layer_pixels(3);
        for (int32_t i = 0; i < kW * kH; ++i) {
            uint32_t a = src[i * 4 + 3];
            if (a == 0) {
                ASSERT_EQ(out[i * 4 + 3], 0);
                continue;
            }
            // The mask weight is the mean of its three channels, here equal. The largest product,
            // 65535 * 65535, still fits 32 unsigned bits, and a fully white mask turns alpha 65535
            // into 65534.
            if (visible && mask[i * 4 + 3] != 0) a = (a * ((uint32_t{mask[i * 4]} * 3) / 3)) >> 16;
            ASSERT_EQ(out[i * 4 + 3], (a * 256) >> 8) << i;
        }
    }
}

TEST_F(PaintLayer, BlurKeepsTheSolidCoreAndSoftensTheFringe) {
    VEL_CreatePaintLayer(100, "Normal");
    VEL_SetLastError("");
    // A solid square with a faint fringe around it on a clear layer.
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 10; x < 30; ++x) {
            const bool core = x >= 12 && x < 28 && y >= 12 && y < 28;
            // The blur decides by the high byte: 0xF123 has 241, at or above the limit of 240, and
            // becomes fully opaque. The fringe has 96 and takes the blurred value.
            paint().pixels[(y * kW + x) * 4 + 3] = core ? 0xF123 : 0x6000;
        }
    std::vector<uint16_t> before(paint().pixels.data(), paint().pixels.data() + paint().pixels.size());
    VEL_BlurPaintLayerAlpha();
    EXPECT_STREQ(VEL_GetLastError(), "");
    int softened = 0;
    for (int32_t i = 0; i < kW * kH; ++i) {
        const uint16_t a = paint().pixels[i * 4 + 3];
        if ((before[i * 4 + 3] >> 8) >= 240) {
            ASSERT_EQ(a, 65535) << i;
        } else {
            ASSERT_EQ(a & 0xFF, 0) << i;  // a blurred byte times 256
            // Fringe pixels may come out unchanged, so only the total is checked, and it must be
            // above zero.
            softened += a != before[i * 4 + 3];
        }
    }
    EXPECT_GT(softened, 0);
    EXPECT_EQ(paint().pixels[(20 * kW + 20) * 4 + 0], 0);  // colour stays

    // Without the scratch images nothing changes.
    std::vector<uint16_t> now(paint().pixels.data(), paint().pixels.data() + paint().pixels.size());
    inject_allocation_failure(1);
    VEL_BlurPaintLayerAlpha();
    allocation_failures_off();
    EXPECT_TRUE(std::equal(now.begin(), now.end(), paint().pixels.data()));
}

TEST_F(PaintLayer, SetColorAlphaGivesNearlyTransparentPixelsAColour) {
    uint16_t* layer = engine().layers.slots[3].pixels.data();
    // The values sit on both sides of the limit: alpha below 256, whose high byte is 0, gets the
    // new colour and drops to 0, while 256 and up is left alone.
    const uint16_t alphas[] = {0, 255, 256, 65535};
    for (int32_t i = 0; i < 4; ++i) {
        layer[i * 4 + 0] = layer[i * 4 + 1] = layer[i * 4 + 2] = 0x1234;
        layer[i * 4 + 3] = alphas[i];
    }
    VEL_SetColorAlpha(255, 0, 128);
    for (int32_t i = 0; i < 4; ++i) {
        const bool changed = alphas[i] < 256;
        EXPECT_EQ(layer[i * 4 + 0], changed ? 65535 : 0x1234);
        EXPECT_EQ(layer[i * 4 + 1], changed ? 0 : 0x1234);
        // An 8-bit channel is widened by 257, which repeats the byte in both halves: 128 becomes
        // 0x8080 and 255 becomes 65535.
        EXPECT_EQ(layer[i * 4 + 2], changed ? 128 * 257 : 0x1234);
        EXPECT_EQ(layer[i * 4 + 3], changed ? 0 : alphas[i]);
    }

    // Only the first two pixels belong to the 2 by 1 image. The third also has alpha 0 and would
    // change if the call ran past the end. In the byte version alpha 1 already counts as visible.
    uint8_t buf[] = {1, 2, 3, 0, 1, 2, 3, 1, 9, 9, 9, 0, 7, 7, 7, 7};
    VEL_SetColorAlphaRGBABuf(buf, 2, 1, 0x1FF, 0, 5);  // one row of two pixels; low 8 bits
    const uint8_t want[] = {0xFF, 0, 5, 0, 1, 2, 3, 1, 9, 9, 9, 0, 7, 7, 7, 7};
    EXPECT_EQ(0, std::memcmp(buf, want, sizeof buf));
    VEL_SetColorAlphaRGBABuf(nullptr, 2, 1, 0, 0, 0);
}

}  // namespace
}  // namespace vel
