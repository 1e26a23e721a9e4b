// The view renderer: view list, scales, clipping, checkerboard, trace and mask
// tint, and where the bytes land in the host's bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/engine.h"
#include "velcore.h"

namespace {

// Four checkerboard cells of 32 pixels fit across 128, while the height of 72 ends partway through
// the third row of cells.
constexpr int32_t kW = 128;
constexpr int32_t kH = 72;
// Has to differ from what the bare views produce (0xFF and 0x9F), or written bytes would pass for
// untouched ones.
constexpr uint8_t kUntouched = 0x5A;

struct Rgba {
    uint16_t r, g, b, a;
};

// Each test starts with two visible layers at full strength, background slot 1 and the current
// slot 2 above it. Tests write pixels straight into the engine's planes, then read the bitmap back
// as B, G, R bytes.
class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, 8, 0);
        // Large enough that the view size clips nothing at the scales used here; tests of the
        // limit set a smaller one.
        VEL_SetViewSize(4096, 4096);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        // A current layer is a precondition for drawing: without one the renderer writes nothing.
        VEL_SetLayer(2);
    }
    void TearDown() override {
        // The engine outlives the test, so the mask display is switched off before the document
        // goes.
        VEL_DisplayMask(0);
        VEL_DeleteImage();
    }

    // Raw pointer into the slot's buffer, four samples per pixel, row after row. The slot number
    // is not checked, and the pointer is good only while the layer exists.
    static uint16_t* plane(int32_t slot) { return vel::engine().layers.slots[slot].pixels.data(); }
    static void fill(uint16_t* px, Rgba c) {
        for (int32_t i = 0; i < kW * kH; ++i) set(px, i % kW, i / kW, c);
    }
    // No bounds check: x and y must lie on the canvas. Pixel (2, 1) starts at sample 4 * (128 + 2)
    // = 520.
    static void set(uint16_t* px, int32_t x, int32_t y, Rgba c) {
        uint16_t* p = px + 4 * (y * kW + x);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    static void scale(int32_t n, int32_t d) { VEL_SetScale(n, d); }

    // Renders into a bitmap of `rows` rows of `stride` bytes, pre-filled so
    // that untouched bytes show.
    std::vector<uint8_t> render(int32_t x, int32_t y, int32_t w, int32_t h, int32_t stride, int32_t rows) {
        std::vector<uint8_t> bmp(static_cast<size_t>(stride) * rows, kUntouched);
        // The renderer is told the stride but not the number of rows, so the caller must pass
        // enough for the scaled height: 4 canvas rows at 3/1 need 12.
        VEL_Render(bmp.data(), stride, x, y, w, h);
        return bmp;
    }
    // Number of leading pixels of row 0 written (not all three bytes kUntouched).
    static int32_t written_columns(const std::vector<uint8_t>& bmp, int32_t stride) {
        // Stops at the first pixel whose three bytes are all untouched; the test on 3 * c + 2
        // keeps the scan from reading past row 0.
        int32_t c = 0;
        while (3 * c + 2 < stride &&
               !(bmp[3 * c] == kUntouched && bmp[3 * c + 1] == kUntouched && bmp[3 * c + 2] == kUntouched))
            ++c;
        return c;
    }
};

// The bare checkerboard byte of canvas pixel (cx, cy): white and 9F cells of
// 32 canvas pixels, blended with alpha 0 by the view's formula.
uint8_t checker_byte(int32_t cx, int32_t cy) {
    const uint32_t cell = ((cx / 32 + cy / 32) % 2) ? 0x9FFF : 0xFFFF;
    // The zero stands for the layer's share. For the grey cell 0x9FFF * 65535 is 0x9FFE6001, and
    // the three shifts leave 0x9F; the white cell ends as 0xFF.
    return static_cast<uint8_t>(((((0u) >> 8) + ((cell * 65535u) >> 8)) >> 8) >> 8);
}

TEST_F(Render, BackgroundOnlyRendersWhiteAndLeavesTheRestOfEachRow) {
    VEL_SetLayerOptions(2, 0, 0, 100, "Normal");
    // Seven bytes more than the pixels need, so that writing past the last column would show in
    // the padding.
    const int32_t stride = 3 * kW + 7;
    auto bmp = render(0, 0, kW, kH, stride, kH);
    for (int32_t r = 0; r < kH; ++r) {
        for (int32_t c = 0; c < 3 * kW; ++c) ASSERT_EQ(bmp[r * stride + c], 0xFF) << r << "," << c;
        for (int32_t c = 3 * kW; c < stride; ++c) ASSERT_EQ(bmp[r * stride + c], kUntouched);
    }
}

TEST_F(Render, HiddenBackgroundShowsTheCheckerboardAtEveryScale) {
    // Layer 2 stays visible but has no paint, so the pattern comes through it.
    VEL_SetLayerOptions(1, 0, 0, 100, "Normal");
    EXPECT_EQ(checker_byte(0, 0), 0xFF);
    EXPECT_EQ(checker_byte(32, 0), 0x9F);
    struct Case {
        int32_t n, d, cell;  // cell width in view pixels
    } cases[] = {{1, 1, 32}, {2, 1, 64}, {1, 2, 16}};
    for (const Case& k : cases) {
        scale(k.n, k.d);
        const int32_t stride = 3 * 256;
        // Sized for the largest case: 2/1 turns 128 x 40 canvas pixels into 256 columns and 80
        // rows.
        auto bmp = render(0, 0, kW, 40, stride, 80);
        const int32_t cols = kW * k.n / k.d;
        for (int32_t r = 0; r < std::min(40, 40 * k.n / k.d); ++r)
            for (int32_t c = 0; c < std::min(cols, 256); ++c) {
                // Maps the view pixel back to the canvas. At 2/1 view column 64 is canvas column
                // 32, the first grey one; at 1/2 view column 16 already is.
                const int32_t cx = c * k.d / k.n, cy = r * k.d / k.n;
                const uint8_t want = ((c / k.cell + r / k.cell) % 2) ? 0x9F : 0xFF;
                ASSERT_EQ(want, checker_byte(cx, cy));
                for (int b = 0; b < 3; ++b) ASSERT_EQ(bmp[r * stride + 3 * c + b], want) << k.n << "/" << k.d;
            }
    }
}

// A scale with n > d multiplies by n alone and one with n < d divides by d alone: 3/2 makes 30
// columns of 10, and 2/3 makes 10 of 30. Division drops the remainder, so 101 at 1/2 gives 50.
TEST_F(Render, OutputSizeFollowsTheScale) {
    struct Case {
        int32_t n, d, w, cols;
    } cases[] = {{1, 1, 20, 20}, {1, 2, 101, 50}, {3, 1, 10, 30},
                 {2, 3, 30, 10}, {3, 2, 10, 30},  {5, 5, 7, 7}};
    for (const Case& k : cases) {
        scale(k.n, k.d);
        const int32_t stride = 3 * 400;
        auto bmp = render(0, 0, k.w, 4, stride, 13);
        EXPECT_EQ(written_columns(bmp, stride), k.cols) << k.n << "/" << k.d;
    }
    // The view size limits columns and rows.
    scale(3, 1);
    // At 3/1 the area of 10 x 4 would fill 30 x 12 view pixels; the limit cuts it to 7 x 2, so row
    // 1 is the last one written.
    VEL_SetViewSize(7, 2);
    auto bmp = render(0, 0, 10, 4, 100, 13);
    EXPECT_EQ(written_columns(bmp, 100), 7);
    EXPECT_EQ(bmp[100 * 1], 0xFF);
    EXPECT_EQ(bmp[100 * 2], kUntouched);
}

TEST_F(Render, EnlargingRepeatsEachCanvasPixelAndReducingPicksEveryDth) {
    fill(plane(2), {0, 0, 0, 0});
    // Red's high byte is x * 0x10, which makes every source column recognisable in the output; the
    // largest, 11 * 0x1000, still fits 16 bits.
    for (int32_t x = 0; x < 12; ++x) set(plane(2), x, 0, {static_cast<uint16_t>(x * 0x1000), 0, 0, 65535});
    scale(3, 1);
    auto bmp = render(0, 0, 4, 1, 3 * 12, 3);
    // Red is the third byte of a pixel. View column 7 comes from canvas column 7 / 3 = 2 and reads
    // 0x20.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 12; ++c) EXPECT_EQ(bmp[r * 36 + 3 * c + 2], (c / 3) * 0x10) << r << "," << c;
    scale(1, 3);
    bmp = render(0, 0, 12, 3, 3 * 4, 1);
    // View column 2 takes canvas column 6 and reads 0x60; the columns between are skipped, not
    // averaged.
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(bmp[3 * c + 2], c * 3 * 0x10);
}

TEST_F(Render, NegativeOriginStartsAtTheCanvasEdgeAndWidthIsClipped) {
    fill(plane(2), {0, 0, 0, 0});
    set(plane(2), 0, 0, {0x4000, 0, 0, 65535});
    set(plane(2), 1, 0, {0x5000, 0, 0, 65535});
    // The origin moves to 0 but the width is not shortened by the five columns outside: canvas
    // pixel 0 lands in column 0 and 20 columns are still written.
    auto bmp = render(-5, 0, 20, 1, 3 * 40, 1);
    EXPECT_EQ(bmp[2], 0x40);
    EXPECT_EQ(bmp[5], 0x50);
    EXPECT_EQ(written_columns(bmp, 3 * 40), 20);
    // Only columns 125 to 127 are left to the right of this origin.
    bmp = render(kW - 3, 0, 20, 1, 3 * 40, 1);
    EXPECT_EQ(written_columns(bmp, 3 * 40), 3);
    bmp = render(kW, 0, 20, 1, 3 * 40, 1);
    EXPECT_EQ(written_columns(bmp, 3 * 40), 0);
}

TEST_F(Render, NothingIsDrawnWithoutCurrentLayerViewSizeOrScale) {
    VEL_SetViewSize(0, 100);
    EXPECT_EQ(written_columns(render(0, 0, 10, 1, 30, 1), 30), 0);
    VEL_SetViewSize(100, 100);
    scale(0, 1);
    EXPECT_EQ(written_columns(render(0, 0, 10, 1, 30, 1), 30), 0);
    scale(1, 1);
    // The visible background alone is not enough: with the current layer gone nothing is written.
    VEL_DeleteLayer(2);
    EXPECT_EQ(written_columns(render(0, 0, 10, 1, 30, 1), 30), 0);
    VEL_Render(nullptr, 30, 0, 0, 10, 1);
}

TEST_F(Render, Texturize3LayersAreNeverDrawn) {
    fill(plane(2), {0, 0, 0xFF00, 65535});
    VEL_SetLayerOptions(2, 1, 0, 100, "Texturize3");
    auto bmp = render(0, 0, 4, 1, 12, 1);
    // Had the blue layer been drawn, its pixels would read FF 00 00 instead of the background's
    // white.
    for (int b = 0; b < 12; ++b) EXPECT_EQ(bmp[b], 0xFF);
}

TEST_F(Render, LayerMaskShowsNothingOfItselfAndMasksTheEntryBelow) {
    fill(plane(2), {0xFF00, 0, 0, 65535});
    VEL_CreateLayer(3, kW, kH);
    VEL_SetLayerOptions(3, 1, 0, 100, "Layer Mask");
    fill(plane(3), {0, 0, 0, 0});                       // transparent mask pixels leave the layer alone
    set(plane(3), 1, 0, {0, 0, 0, 65535});              // black closes
    set(plane(3), 2, 0, {65535, 65535, 65535, 65535});  // white opens
    auto bmp = render(0, 0, 3, 1, 9, 1);
    // Pixel 0 stays red, pixel 1 shows the white background through the closed mask, pixel 2 is
    // red again.
    const uint8_t want[9] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF};
    for (int b = 0; b < 9; ++b) EXPECT_EQ(bmp[b], want[b]) << b;
}

TEST_F(Render, StrokeShowsAboveAHiddenCurrentLayer) {
    VEL_SetLayerOptions(2, 0, 0, 100, "Normal");
    // The stroke has a plane of its own outside the layer slots, so hiding layer 2 does not hide
    // it.
    VEL_CreatePaintLayer(100, "Normal");
    uint16_t* paint = vel::engine().paint.paint_layer.pixels.data();
    ASSERT_NE(paint, nullptr);
    set(paint, 0, 0, {0, 0x8000, 0, 65535});
    auto bmp = render(0, 0, 2, 1, 6, 1);
    EXPECT_EQ(bmp[0], 0);
    EXPECT_EQ(bmp[1], 0x80);
    EXPECT_EQ(bmp[2], 0);
    // Pixel 1 has no stroke on it and shows the background.
    EXPECT_EQ(bmp[3], 0xFF);
}

TEST_F(Render, TracingAveragesWithTheTraceLayer) {
    // Slot 0 holds the trace image; black in it halves the white of the view.
    VEL_CreateLayer(0, kW, kH);
    fill(plane(0), {0, 0, 0, 0});  // trace alpha is not used
    VEL_SetTracingMode(1);
    auto bmp = render(0, 0, 2, 1, 6, 1);
    EXPECT_EQ(bmp[0], 0x7F);  // (0 + 0xFFFF) >> 1 = 0x7FFF
    VEL_SetTracingMode(0);
    bmp = render(0, 0, 2, 1, 6, 1);
    EXPECT_EQ(bmp[0], 0xFF);
}

TEST_F(Render, MaskTintMixesTheCellColourByOverlayMode) {
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    fill(plane(1), {0x8000, 0x4000, 0x2000, 65535});
    // The first three numbers are colour A, the next three colour B, in r, g, b order on the 8-bit
    // scale; the last picks the overlay mode.
    VEL_SetMaskOptions(200, 100, 50, 10, 20, 30, 0);
    vel::MaskState& m = vel::engine().mask;
    VEL_DisplayMask(1);
    m.values[0] = 0;        // closed, cell p = 0: colour B
    m.values[32] = 0x4000;  // partly closed, cell p = 1: colour A
    // The mask value weights the picture and the remainder weights the tint. The truncation costs
    // a step: mv = 0 with t = 30 * 256 gives 29, not 30.
    auto mix = [](uint32_t mv, uint32_t c, uint32_t t) {
        return static_cast<uint8_t>((((mv * c) >> 8) + (((65535 - mv) * t) >> 8)) >> 16);
    };
    // 33 columns reach pixel 32, the first one of the second cell.
    auto bmp = render(0, 0, 33, 1, 3 * 33, 1);
    EXPECT_EQ(bmp[0], mix(0x7FFF, 0x2000, 30 * 256));  // half tinted: m becomes 0x7FFF
    EXPECT_EQ(bmp[2], mix(0x7FFF, 0x8000, 10 * 256));
    // Half tinting maps m to m / 2 + 0x7FFF, so 0x4000 becomes 0x9FFF and at least about half of
    // the picture remains.
    EXPECT_EQ(bmp[3 * 32 + 1], mix((0x4000 >> 1) + 0x7FFF, 0x4000, 100 * 256));
    EXPECT_EQ(bmp[3 * 1 + 2], 0x80);  // open pixels are not tinted

    VEL_SetMaskOptions(200, 100, 50, 10, 20, 30, 1);
    bmp = render(0, 0, 33, 1, 3 * 33, 1);
    // In this mode the mask value is used as it stands, so a closed pixel shows the tint alone.
    EXPECT_EQ(bmp[0], mix(0, 0x2000, 30 * 256));
    EXPECT_EQ(bmp[3 * 32 + 2], mix(0x4000, 0x8000, 200 * 256));

    VEL_EnableMask(0);  // shown only while the mask is in force
    bmp = render(0, 0, 1, 1, 3, 1);
    EXPECT_EQ(bmp[0], 0x20);
}

}  // namespace
