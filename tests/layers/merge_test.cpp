#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas_fixture.h"

namespace {

using Merge = Canvas;

TEST_F(Merge, LayerMaskPairsWithTheSlotAbove) {
    uint16_t* base = layer(2);
    uint16_t* top = layer(3, "Normal");
    uint16_t* mask = layer(4, "Layer Mask");
    fill(base, 0, 0, 0, 0);
    fill(top, 65280, 0, 0, 65535);
    fill(mask, 0, 0, 0, 0);  // alpha 0: the mask leaves these pixels alone
    uint16_t* black = at(mask, 1, 0);
    black[3] = 65535;  // black and opaque: clears the pixel
    uint16_t* grey = at(mask, 2, 0);
    grey[0] = grey[1] = grey[2] = 32768;
    grey[3] = 65535;  // half weight
    VEL_MergeLayer(3, 2);
    EXPECT_PIXEL(at(base, 0, 0), 65280, 0, 0, 65535);
    EXPECT_PIXEL(at(base, 1, 0), 65280, 0, 0, 0);
    EXPECT_PIXEL(at(base, 2, 0), 65280, 0, 0, (65535u * 32768u) >> 16);

    // A hidden mask layer does not pair.
    fill(base, 0, 0, 0, 0);
    VEL_SetLayerOptions(4, 0, 0, 100, "Layer Mask");
    VEL_MergeLayer(3, 2);
    EXPECT_PIXEL(at(base, 1, 0), 65280, 0, 0, 65535);
}

TEST_F(Merge, MergeLayerUsesOpacityAndIgnoresVisibility) {
    uint16_t* a = layer(2, "Normal", 50, 0);
    uint16_t* b = layer(3);
    fill(a, 0, 0, 0, 65535);
    fill(b, 0, 0, 0, 0);
    VEL_MergeLayer(2, 3);
    // 50 percent is opacity 128: u = 65535 * 128 >> 8.
    EXPECT_PIXEL(at(b, 5, 5), 0, 0, 0, 32767);
    // Empty slots and bad slot numbers do nothing.
    VEL_MergeLayer(9, 3);
    VEL_MergeLayer(2, -1);
    VEL_MergeLayer(2, 64);
    EXPECT_PIXEL(at(b, 5, 5), 0, 0, 0, 32767);
}

TEST_F(Merge, FlattenCopiesTheShownBackgroundAndStacksVisibleLayers) {
    uint16_t* bg = layer(1);
    fill(bg, 65535, 65535, 65535, 65535);
    uint16_t* hidden = layer(2, "Normal", 100, 0);
    fill(hidden, 1, 1, 1, 65535);
    uint16_t* shown = layer(3, "Multiply");
    fill(shown, 0, 0, 0, 0);
    at(shown, 2, 1)[3] = 65535;  // one opaque black pixel multiplies to black
    uint16_t* trace = layer(0);
    fill(trace, 7, 7, 7, 65535);

    std::vector<uint16_t> out(3 * 2 * 4, 0xAAAA);
    VEL_MergeRect(out.data(), 1, 1, 3, 2);
    // The background is copied unchanged (not requantised), the hidden layer
    // and the trace layer take no part.
    EXPECT_PIXEL(&out[0], 65535, 65535, 65535, 65535);
    EXPECT_PIXEL(&out[4], 0, 0, 0, 65535);
    EXPECT_EQ(VEL_GetColorAtMerged(2, 1), 0);
    EXPECT_EQ(VEL_GetColorAtMerged(0, 0), 0xFFFFFF);
    EXPECT_EQ(VEL_GetColorAtMerged(-5, 100), 0xFFFFFF);  // clamped

    // Visible other than exactly 1 hides the background from the flatten.
    VEL_SetLayerOptions(1, 2, 0, 100, "Normal");
    std::vector<uint16_t> all(kW * kH * 4, 0xAAAA);
    VEL_Merge(all.data());
    EXPECT_PIXEL(&all[0], 0, 0, 0, 0);
    EXPECT_EQ(VEL_GetColorAtMerged(0, 0), -1);
}

TEST_F(Merge, FlattenWithoutVisibleLayersIsEmpty) {
    uint16_t* bg = layer(1, "Normal", 100, 0);
    fill(bg, 65535, 65535, 65535, 65535);
    std::vector<uint16_t> all(kW * kH * 4, 0xAAAA);
    VEL_Merge(all.data());
    for (uint16_t v : all) ASSERT_EQ(v, 0);
}

TEST_F(Merge, AlphaBelow256ReadsAsTransparent) {
    uint16_t* bg = layer(1);
    fill(bg, 65535, 0, 0, 255);
    EXPECT_EQ(VEL_GetColorAtMerged(3, 3), -1);
    bg[3] = 256;
    EXPECT_EQ(VEL_GetColorAtMerged(0, 0), 0xFF0000);
}

// A Layer Mask slot made smaller than the canvas cannot cover the merged
// rectangle: it must not pair (the merge would read past its plane), so the
// layer beneath merges unmasked.
TEST_F(Merge, UndersizedMaskLayerDoesNotPair) {
    uint16_t* base = layer(2);
    uint16_t* top = layer(3);
    fill(base, 0, 0, 0, 0);
    fill(top, 65280, 0, 0, 65535);
    VEL_CreateLayer(4, 2, 2);
    VEL_SetLayerOptions(4, 1, 0, 100, "Layer Mask");
    std::fill_n(vel::engine().layers.slots[4].pixels.data(), 2 * 2 * 4, uint16_t{0xFFFF});
    VEL_SetLayerAlpha(4, 65535);
    VEL_MergeLayer(3, 2);
    EXPECT_PIXEL(at(base, kW - 1, kH - 1), 65280, 0, 0, 65535);
    std::vector<uint16_t> out(static_cast<std::size_t>(kW) * kH * 4, 0);
    VEL_Merge(out.data());
    EXPECT_PIXEL(&out[(static_cast<std::size_t>(kW) * kH - 1) * 4], 65280, 0, 0, 65535);
}

TEST_F(Merge, MergeLayerIntoCoversTheCanvas) {
    uint16_t* a = layer(2, "Screen");
    fill(a, 65280, 0, 0, 65535);
    std::vector<uint16_t> out(kW * kH * 4, 0);
    VEL_MergeLayerInto(2, out.data());
    EXPECT_PIXEL(&out[(kW * kH - 1) * 4], 65280, 0, 0, 65535);
}

}  // namespace
