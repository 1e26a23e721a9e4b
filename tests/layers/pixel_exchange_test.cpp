/*
 * Checks how pixels travel between 8-bit or 16-bit host buffers and the 16-bit RGBA layers:
 * loaders, readers, plain buffer converters and fills. Bytes widen by a shift of 8 and narrow by
 * keeping the high byte. Weighted loads mix source and layer by a per-pixel weight W, taken from
 * the engine's texture map and selection mask, so tests set those up before loading. Alpha lock,
 * transparent pixels and clipping then decide what may be written. Several calls take no slot and
 * work on the current layer, which must be selected first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas_fixture.h"
#include "layers/mask_weight.h"

namespace {

// Adds a recognisable source image and direct access to the two inputs of the weight. Both
// pointers lead into engine memory, so a write through them affects the next weighted load.
class Exchange : public Canvas {
  protected:
    // A packed RGBA32 source of w x h pixels; pixel (x, y) = (x, y, 7, alpha).
    static std::vector<uint8_t> source(int32_t w, int32_t h, uint8_t alpha) {
        std::vector<uint8_t> v(static_cast<std::size_t>(w * h * 4));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = &v[(y * w + x) * 4];
                // Coordinates stored as colours show which source pixel landed where; they wrap
                // above 255.
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 7;
                p[3] = alpha;
            }
        return v;
    }
    // Allocates one byte per canvas pixel, filled with 255, which gives full weight. Calling it
    // again resets entries a test has lowered.
    uint8_t* texture() {
        vel::Engine& e = vel::engine();
        e.paint.texture_map.allocate(e.doc.pixel_count());
        std::fill(e.paint.texture_map.data(), e.paint.texture_map.data() + e.paint.texture_map.size(),
                  uint8_t{255});
        return e.paint.texture_map.data();
    }
    uint16_t* mask() { return vel::engine().mask.values.data(); }
};

TEST_F(Exchange, WeightFollowsTextureThenMask) {
    vel::Engine& e = vel::engine();
    e.mask.enabled = 0;
    // With the mask off and no texture map allocated yet there is nothing to weigh by.
    EXPECT_FALSE(vel::mask_texture_weight(e).active());
    uint8_t* t = texture();
    t[0] = 127;
    t[1] = 128;
    t[2] = 0;
    t[3] = 1;
    e.mask.enabled = 1;
    mask()[3] = 40000;
    mask()[4] = 0;
    const vel::MaskTextureWeight w = vel::mask_texture_weight(e);
    // The texture part is t * 131070 >> 8, capped at 65535: 127 gives 65023, and 128 already
    // reaches full weight. A mask value that is not fully open then scales it, so t = 1 gives 511
    // and a mask of 40000 brings that down to 311. An untouched mask value leaves the weight as it
    // is.
    EXPECT_EQ(w.at(0), 65023u);
    EXPECT_EQ(w.at(1), 65535u);
    EXPECT_EQ(w.at(2), 0u);
    EXPECT_EQ(w.at(3), ((131070u >> 8) * 40000u) >> 16);
    EXPECT_EQ(w.at(4), 0u);
    EXPECT_EQ(w.at(5), 65535u);
    // The arguments are an 8-bit source, a 16-bit layer value and W. The layer product is shifted
    // by 8 first to match the scale of the source product, and the sum is shifted again: 255 at
    // half weight over 0 gives 32640. The largest layer product still fits in 32 unsigned bits.
    EXPECT_EQ(vel::weighted_blend(255, 0, 32768), (255u * 32768u + ((0u * 32767u) >> 8)) >> 8);
    EXPECT_EQ(vel::weighted_blend(0, 65535, 1000), ((65535u * 64535u) >> 8) >> 8);
}

TEST_F(Exchange, LoadClipsNegativeOriginsAndSkipsBlocksOffTheLayer) {
    uint16_t* a = layer(2);
    fill(a, 1, 1, 1, 1);
    const auto src = source(20, 4, 200);
    // The origin (-10, -1) cuts off ten columns and one row, so the 20 x 4 block covers layer
    // columns 0 to 9 and rows 0 to 2.
    VEL_LoadRGBA32Layer(src.data(), 20 * 4, 2, -10, -1, 20, 4, 0);
    // Layer (0, 0) comes from source (10, 1); columns 10 and beyond are left.
    EXPECT_PIXEL(at(a, 0, 0), 10 << 8, 1 << 8, 7 << 8, 200 << 8);
    EXPECT_PIXEL(at(a, 9, 2), 19 << 8, 3 << 8, 7 << 8, 200 << 8);
    EXPECT_PIXEL(at(a, 10, 0), 1, 1, 1, 1);
    EXPECT_PIXEL(at(a, 0, 3), 1, 1, 1, 1);

    fill(a, 1, 1, 1, 1);
    // These blocks only touch the layer: 20 columns from -20 end just before column 0, 4 rows from
    // -4 end just before row 0, and x = kW starts just past the right edge.
    VEL_LoadRGBA32Layer(src.data(), 20 * 4, 2, -20, 0, 20, 4, 0);
    VEL_LoadRGBA32Layer(src.data(), 20 * 4, 2, 0, -4, 20, 4, 0);
    VEL_LoadRGBA32Layer(src.data(), 20 * 4, 2, kW, 0, 20, 4, 0);
    VEL_LoadRGBA32Layer(nullptr, 20 * 4, 2, 0, 0, 20, 4, 0);
    for (int32_t i = 0; i < kW * kH * 4; ++i) ASSERT_EQ(a[i], 1);

    // A block larger than the layer is cut at its right and bottom edges.
    const auto big = source(kW + 5, kH + 5, 255);
    VEL_LoadRGBA32Layer(big.data(), (kW + 5) * 4, 2, 0, 0, kW + 5, kH + 5, 0);
    // The shift turns alpha 255 into 0xFF00, not 0xFFFF, so an opaque 8-bit pixel is slightly
    // below full 16-bit alpha.
    EXPECT_PIXEL(at(a, kW - 1, kH - 1), (kW - 1) << 8, (kH - 1) << 8, 7 << 8, 0xFF00);
}

TEST_F(Exchange, TransparentSourcePixelsPerRuleSet) {
    uint16_t* a = layer(2);
    const auto clear_src = source(kW, kH, 0);
    fill(a, 9, 9, 9, 9);
    // The last argument turns weighting on. Without it this loader clears all four channels where
    // the source is transparent.
    VEL_LoadRGBA32Layer(clear_src.data(), kW * 4, 2, 0, 0, kW, kH, 0);
    EXPECT_PIXEL(at(a, 3, 2), 0, 0, 0, 0);
    // Weighted, with the mask enabled and wide open: the colour is kept.
    fill(a, 9, 9, 9, 9);
    VEL_LoadRGBA32Layer(clear_src.data(), kW * 4, 2, 0, 0, kW, kH, 1);
    EXPECT_PIXEL(at(a, 3, 2), 3 << 8, 2 << 8, 7 << 8, 0);
    // The two earlier loaders keep the colour of transparent pixels even when unweighted.
    for (bool second : {false, true}) {
        fill(a, 9, 9, 9, 9);
        if (second)
            VEL_LoadRGBA32Layer_GOOD2(clear_src.data(), kW * 4, 2, kW, kH, 0);
        else
            VEL_LoadRGBA32Layer_GOOD(clear_src.data(), kW * 4, 2, kW, kH, 0);
        EXPECT_PIXEL(at(a, 3, 2), 3 << 8, 2 << 8, 7 << 8, 0);
    }
}

TEST_F(Exchange, WeightedRulesOfTheCurrentLoader) {
    uint16_t* a = layer(2);
    uint8_t* t = texture();
    t[0] = 0;   // W = 0: unchanged
    t[1] = 64;  // 0 < W < 65535 for the rest
    t[2] = 64;
    t[3] = 64;
    // 64 * 131070 >> 8 is 32767, so 65535 - W is 32768 and the two sides mix almost evenly.
    const uint32_t W = (64u * 131070u) >> 8;
    fill(a, 30000, 20000, 10000, 40000);
    at(a, 2, 0)[3] = 0;  // empty layer pixel
    std::vector<uint8_t> src = source(kW, kH, 100);
    src[3 * 4 + 3] = 0;  // transparent source pixel
    VEL_LoadRGBA32Layer(src.data(), kW * 4, 2, 0, 0, kW, kH, 1);
    EXPECT_PIXEL(at(a, 0, 0), 30000, 20000, 10000, 40000);
    // Ordinary blend of all four channels. Red is (1 * 32767 + 3840000) >> 8 = 15127, and alpha is
    // (3276700 + 5120000) >> 8 = 32799.
    EXPECT_PIXEL(at(a, 1, 0), ((1u * W) + ((30000u * (65535u - W)) >> 8)) >> 8,
                 ((0u * W) + ((20000u * (65535u - W)) >> 8)) >> 8,
                 ((7u * W) + ((10000u * (65535u - W)) >> 8)) >> 8,
                 ((100u * W) + ((40000u * (65535u - W)) >> 8)) >> 8);
    // An empty layer pixel has no colour worth mixing, so the source colour is taken whole and W
    // scales just the alpha, to 12799.
    EXPECT_PIXEL(at(a, 2, 0), 2 << 8, 0, 7 << 8, (100u * W) >> 8);
    // A transparent source pixel brings no colour; it fades the layer's alpha from 40000 to 20000.
    EXPECT_PIXEL(at(a, 3, 0), 30000, 20000, 10000, (40000u * (65535u - W)) >> 16);
    EXPECT_PIXEL(at(a, 4, 0), 4 << 8, 0, 7 << 8, 100 << 8);  // texture 255: W = 65535

    // The first earlier rule set blends into an empty pixel; the second fills it.
    fill(a, 30000, 20000, 10000, 40000);
    at(a, 2, 0)[3] = 0;
    VEL_LoadRGBA32Layer_GOOD(src.data(), kW * 4, 2, kW, kH, 1);
    // Here the stale colour under the empty pixel does take part: red becomes (2 * 32767 +
    // 3840000) >> 8 = 15255 instead of 2 << 8.
    EXPECT_PIXEL(at(a, 2, 0), ((2u * W) + ((30000u * (65535u - W)) >> 8)) >> 8,
                 ((0u * W) + ((20000u * (65535u - W)) >> 8)) >> 8,
                 ((7u * W) + ((10000u * (65535u - W)) >> 8)) >> 8, (100u * W) >> 8);
    EXPECT_EQ(at(a, 3, 0)[3], ((0u * W) + ((40000u * (65535u - W)) >> 8)) >> 8);
    fill(a, 30000, 20000, 10000, 40000);
    at(a, 2, 0)[3] = 0;
    VEL_LoadRGBA32Layer_GOOD2(src.data(), kW * 4, 2, kW, kH, 1);
    EXPECT_PIXEL(at(a, 2, 0), 2 << 8, 0, 7 << 8, (100u * W) >> 8);
}

TEST_F(Exchange, AlphaLockKeepsAlphaExceptInTheAlphaLoader) {
    uint16_t* a = layer(2);
    VEL_SetLayerOptions(2, 1, 1, 100, "Normal");
    // The loaders without a slot argument write to the current layer, so the locked layer must
    // also be the selected one.
    VEL_SetLayer(2);
    const auto src = source(kW, kH, 0);
    std::vector<uint8_t> rgb(kW * kH * 3, 0x80);
    // One half-weight pixel sends the weighted loaders through their blending branch as well. The
    // source alpha is 0, so a loader that ignored the lock would change 1234.
    texture()[5] = 64;
    for (int32_t loader = 0; loader < 7; ++loader) {
        fill(a, 5, 5, 5, 1234);
        switch (loader) {
            case 0:
                VEL_LoadRGBA32Layer(src.data(), kW * 4, 2, 0, 0, kW, kH, 0);
                break;
            case 1:
                VEL_LoadRGBA32Layer(src.data(), kW * 4, 2, 0, 0, kW, kH, 1);
                break;
            case 2:
                VEL_LoadRGBA32Layer_GOOD(src.data(), kW * 4, 2, kW, kH, 1);
                break;
            case 3:
                VEL_LoadRGBA32Layer_GOOD2(src.data(), kW * 4, 2, kW, kH, 0);
                break;
            case 4:
                VEL_LoadRGB24(rgb.data(), kW * 3, 1);
                break;
            case 5:
                VEL_LoadRGBA32(src.data(), kW * 4, 1);
                break;
            case 6:
                VEL_LoadRGBA32Into(src.data(), kW * 4, 2, 0, 0, kW, kH);
                break;
        }
        for (int32_t i = 0; i < kW * kH; ++i) ASSERT_EQ(a[i * 4 + 3], 1234) << "loader " << loader;
    }
    fill(a, 5, 5, 5, 1234);
    at(a, 1, 0)[3] = 0;
    VEL_LoadRGB24ToAlpha(rgb.data(), kW * 3, 0);
    EXPECT_EQ(at(a, 0, 0)[3], 0x8000);
    EXPECT_EQ(at(a, 1, 0)[3], 0);  // only pixels that show take alpha
    EXPECT_EQ(at(a, 0, 0)[0], 5);  // colour is never touched
    VEL_LoadRGB24ToAlpha(rgb.data(), kW * 3, 1);
    // Starts from the 0x8000 left by the unweighted call. Blending 0x80 into it at W = 32767 gives
    // 32767, one less than before, because the shifts round down.
    EXPECT_EQ(at(a, 5, 0)[3],
              ((0x80u * ((64u * 131070u) >> 8)) + ((0x8000u * (65535u - ((64u * 131070u) >> 8))) >> 8)) >> 8);
}

TEST_F(Exchange, CompositeLoaderClearsTheSelectionAndMergesAt255) {
    uint16_t* a = layer(2);
    VEL_SetLayer(2);
    fill(a, 5, 5, 5, 65535);
    auto src = source(kW, kH, 255);
    src[3] = 0;  // a transparent source pixel shows the cleared layer
    // The second argument is a row pitch in the other loaders. It is 0 here and row 1 still
    // arrives correctly, so this loader reads the rows as packed.
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 2, kW, kH, 0);
    EXPECT_PIXEL(at(a, 0, 0), 0, 0, 0, 0);
    // Over the cleared (transparent) layer the widened source arrives as it
    // is, its alpha weighted by opacity 255 of 256.
    EXPECT_PIXEL(at(a, 3, 1), 3 << 8, 1 << 8, 7 << 8, (65280u * 255u) >> 8);

    // Weighted: the host's alpha bytes are scaled in place by the weight.
    texture()[1] = 64;
    fill(a, 5, 5, 5, 65535);
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 2, kW, kH, 1);
    EXPECT_LT(src[1 * 4 + 3], 255);
    EXPECT_EQ(src[2 * 4 + 3], 255);
    // The expected alpha is computed from the byte the call has just rewritten in src. Pixel 2 has
    // full weight and keeps its 255.
    EXPECT_EQ(at(a, 1, 0)[3], (static_cast<uint32_t>(src[1 * 4 + 3] << 8) * 255u) >> 8);

    // With the alpha lock the cleared alpha stays.
    VEL_SetLayerOptions(2, 1, 1, 100, "Normal");
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 2, kW, kH, 0);
    EXPECT_PIXEL(at(a, 3, 1), 3 << 8, 1 << 8, 7 << 8, 0);
    // A null source and a slot without a layer must both return without effect.
    VEL_LoadRGBA32Layer_BAD(nullptr, 0, 2, kW, kH, 0);
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 40, kW, kH, 0);
}

TEST_F(Exchange, RgbLoaderWritesColourOnly) {
    uint16_t* a = layer(2);
    VEL_SetLayer(2);
    fill(a, 5, 5, 5, 777);
    std::vector<uint8_t> rgb(kW * kH * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i);
    VEL_LoadRGB24(rgb.data(), kW * 3, 0);
    // Pixel 1 takes bytes 3, 4 and 5 of the buffer. Alpha keeps 777 although the layer is not
    // locked, as the source has none to give.
    EXPECT_PIXEL(at(a, 1, 0), 3 << 8, 4 << 8, 5 << 8, 777);
}

TEST_F(Exchange, ReadersConvertByTheHighByte) {
    uint16_t* a = layer(2);
    fill(a, 0x12FF, 0x3401, 0x5680, 0xFFFF);
    EXPECT_EQ(VEL_GetRGBA32(nullptr, 0), 0);
    VEL_SetLayer(2);
    std::vector<uint8_t> out(kW * kH * 4, 0);
    // The readers return the number of rows written, and 0 for an empty slot.
    EXPECT_EQ(VEL_GetRGBA32Layer(out.data(), kW * 4, 2), kH);
    EXPECT_EQ(VEL_GetRGBA32Layer(out.data(), kW * 4, 7), 0);
    // 0x12FF becomes 0x12: the low byte is dropped, not rounded.
    EXPECT_EQ(out[kW * kH * 4 - 4], 0x12);
    EXPECT_EQ(out[kW * kH * 4 - 1], 0xFF);
    std::vector<uint8_t> rgb(kW * kH * 3);
    VEL_GetRGB24(rgb.data(), kW * 3);
    EXPECT_EQ(rgb[3], 0x12);
    EXPECT_EQ(rgb[5], 0x56);
    at(a, 1, 0)[3] = 0x4400;
    // Alpha is repeated in all three colour bytes, giving a grey picture of it.
    VEL_GetRGB24FromAlpha(rgb.data(), kW * 3);
    EXPECT_EQ(rgb[3], 0x44);
    EXPECT_EQ(rgb[5], 0x44);

    std::vector<uint16_t> wide(kW * kH * 4);
    // Pitches are in bytes even for 16-bit buffers: 8 per pixel, so kW * 8 for a full row and 16
    // for the 2-pixel rectangle below.
    VEL_GetRGBA64Layer(wide.data(), kW * 8, 2);
    EXPECT_EQ(wide[4 + 3], 0x4400);
    wide[0] = 0xBEEF;
    EXPECT_EQ(VEL_SetRGBA64Layer(wide.data(), kW * 8, 2), kH);
    EXPECT_EQ(a[0], 0xBEEF);
    std::vector<uint16_t> rect(2 * 2 * 4);
    VEL_GetRGBA64LayerRect(rect.data(), 16, 2, 0, 0, 2, 2);
    EXPECT_EQ(rect[0], 0xBEEF);
    EXPECT_EQ(rect[4 + 3], 0x4400);

    EXPECT_EQ(VEL_GetRed64(0, 0), 0xBEEF);
    EXPECT_EQ(VEL_GetAlpha64(1, 0), 0x4400);
    EXPECT_EQ(VEL_GetGreen64(kW - 1, kH - 1), 0x3401);
    // The layer's blue is 0x5680, so the 0 comes from the coordinate check and not from the pixel.
    EXPECT_EQ(VEL_GetBlue64(kW, 0), 0);
    EXPECT_EQ(VEL_GetRed64(-1, 0), 0);
}

// These converters work on caller buffers alone, so no canvas fixture is needed.
TEST(BlockConverters, PositionAndIgnoredCoordinates) {
    // A 3 x 2 RGBA64 image with pixel (x, y) = (x<<8 | 0xFF, y<<8, 0x8000, 0xFFFF).
    std::vector<uint16_t> img(3 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint16_t* p = &img[(y * 3 + x) * 4];
            p[0] = static_cast<uint16_t>(x << 8 | 0xFF);
            p[1] = static_cast<uint16_t>(y << 8);
            p[2] = 0x8000;
            p[3] = 0xFFFF;
        }
    std::vector<uint8_t> out(2 * 4);
    // Here x and y do choose the start: the block begins at pixel (1, 1) of an image 3 pixels wide
    // and yields (1, 1) and (2, 1).
    VEL_RGBA64RectToRGBA32(img.data(), 1, 1, 2, 1, 3, 0, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 0x80, 0xFF, 2, 1, 0x80, 0xFF}));
    std::vector<uint8_t> rgb(2 * 3);
    VEL_RGBA64RectToRGBA24(img.data(), 1, 0, 2, 1, 3, 0, rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t>{1, 0, 0x80, 2, 0, 0x80}));
    // x and y only size the block: it is read from the first pixel.
    std::vector<uint8_t> blk(2 * 2 * 3, 0xEE);
    // The position (5, 9) lies outside the 3 x 2 image, which is harmless because it is never used
    // to address a pixel.
    VEL_GetRGB24FromRGBA64Rect(blk.data(), 6, img.data(), 24, 5, 9, 2, 2);
    EXPECT_EQ(blk, (std::vector<uint8_t>{0, 0, 0x80, 1, 0, 0x80, 0, 1, 0x80, 1, 1, 0x80}));
    std::vector<uint8_t> blk4(1 * 2 * 4, 0xEE);
    VEL_GetRGBA32FromRGBA64Rect(blk4.data(), 4, img.data(), 24, 2, 0, 1, 2);
    EXPECT_EQ(blk4, (std::vector<uint8_t>{0, 0, 0x80, 0xFF, 0, 1, 0x80, 0xFF}));
    // A height of 0 or a null target must return without writing.
    VEL_GetRGBA32FromRGBA64Rect(blk4.data(), 4, img.data(), 24, 0, 0, 1, 0);
    VEL_GetRGBA32FromRGBA64Rect(nullptr, 4, img.data(), 24, 0, 0, 1, 2);
    std::vector<uint8_t> all(3 * 2 * 4);
    VEL_GetRGBA32FromRGBA64(all.data(), 12, 3, 2, img.data(), 24);
    EXPECT_EQ(all[5 * 4], 2);
}

TEST(HostConverters, EightBitFormats) {
    const std::vector<uint8_t> rgb = {255, 255, 254, 10, 20, 30};
    std::vector<uint8_t> rgba(8, 0x77);
    VEL_RGBToRGBAlpha(rgba.data(), 2, 1, rgb.data());
    // Alpha matches the mean of the three colour bytes, rounded down: 764 / 3 gives 254 and 60 / 3
    // gives 20. The 0x77 bytes show that colour is left alone.
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0x77, 0x77, 0x77, 254, 0x77, 0x77, 0x77, 20}));
    // Copies colour and leaves alpha, so the 254 and 20 from the call before must survive.
    VEL_RGBToRGBA(rgba.data(), 1, 2, rgb.data());
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 255, 254, 254, 10, 20, 30, 20}));
    std::vector<uint8_t> back(6);
    VEL_RGBAToRGB(back.data(), 2, 1, rgba.data());
    EXPECT_EQ(back, rgb);
    VEL_RGBAlphaToRGB(back.data(), 2, 1, rgba.data());
    EXPECT_EQ(back, (std::vector<uint8_t>{254, 254, 254, 20, 20, 20}));
}

TEST_F(Exchange, FillsAndSinglePixels) {
    uint16_t* a = layer(2);
    VEL_SetLayer(2);
    // Takes 8-bit values and widens them, so 255 is stored as 65280; the 64-bit clear below takes
    // 16-bit values and stores them unchanged.
    VEL_Clear(255, 1, 0, 128);
    EXPECT_PIXEL(at(a, kW - 1, kH - 1), 65280, 256, 0, 32768);
    std::vector<uint16_t> wide(kW * kH * 4);
    VEL_ClearRGBA64(wide.data(), kW * 8, 1, 2, 3, 65535);
    EXPECT_PIXEL(&wide[(kW * kH - 1) * 4], 1, 2, 3, 65535);
    std::vector<uint8_t> buf(kW * kH * 4);
    VEL_ClearRGBA32(buf.data(), kW * 4, 1, 2, 3, 4);
    EXPECT_EQ(buf[buf.size() - 1], 4);
    std::vector<uint8_t> small(3 * 2 * 4);
    // This variant is given its own width and height, while the clears above fill the canvas size.
    VEL_ClearRGBA32Buf(small.data(), 3, 2, 9, 8, 7, 6);
    EXPECT_EQ(small[small.size() - 4], 9);

    std::vector<uint8_t> rgb(kW * kH * 3, 0);
    VEL_SetPixelRGB24(rgb.data(), kW * 3, 1, 1, 0xABCD, 0x1200, 0xFFFF);
    EXPECT_EQ(rgb[kW * 3 + 3], 0xAB);
    EXPECT_EQ(rgb[kW * 3 + 5], 0xFF);
    // Without a check on x this would land on pixel (0, 1), still inside the buffer, so the sum
    // over all bytes is what would reveal it.
    VEL_SetPixelRGB24(rgb.data(), kW * 3, kW, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    VEL_SetPixelRGB24(rgb.data(), kW * 3, 0, -1, 0xFFFF, 0xFFFF, 0xFFFF);
    int sum = 0;
    for (uint8_t v : rgb) sum += v;
    EXPECT_EQ(sum, 0xAB + 0x12 + 0xFF);
}

}  // namespace
