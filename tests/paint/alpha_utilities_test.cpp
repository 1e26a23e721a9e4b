/*
 * Checks the helpers that scale colour by alpha, weight alpha by mask and texture, and load byte
 * rows into a layer. A test fills a buffer with chosen values, lets the helper change it in place,
 * and compares the result with literals or with a formula rebuilt here. Expected values are
 * truncated, not rounded. Mask, texture map and layers are shared through engine(), so they must
 * be set before the call that reads them.
 */
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

using AlphaUtilities = test::DocumentTest;

// The pixels cover alpha 128, 0, 255 and 1. 100 * 128 / 255 = 50.2 is cut to 50, and going back 50
// / (128 / 255) = 99.6 is cut to 99, so the round trip can lose one. Alpha 0 leaves the colour
// alone both ways.
TEST_F(AlphaUtilities, PremultiplyAndBackOnRGBA32) {
    uint8_t px[] = {100, 50, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 255, 255, 255, 1};
    VEL_AdjustRGBA32PreFilter(px, 2, 2);
    const uint8_t pre[] = {50, 25, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 1, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(px, pre, sizeof px));
    VEL_AdjustRGBA32PostFilter(px, 2, 2);
    const uint8_t post[] = {99, 49, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 255, 255, 255, 1};
    EXPECT_EQ(0, std::memcmp(px, post, sizeof px));
    VEL_AdjustRGBA32PreFilter(nullptr, 2, 2);
    VEL_AdjustRGBA32PostFilter(px, -1, 2);  // nothing for a negative size
    EXPECT_EQ(0, std::memcmp(px, post, sizeof px));
}

TEST_F(AlphaUtilities, AlphaCompDividesEveryPixelWithAlphaOverTheCanvas) {
    std::vector<uint8_t> buf(static_cast<size_t>(kW) * kH * 4);
    for (size_t i = 0; i < buf.size(); i += 4) {
        buf[i] = 200;
        buf[i + 1] = 100;
        buf[i + 2] = 7;
        buf[i + 3] = static_cast<uint8_t>(i / 4);
    }
    auto before = buf;
    VEL_AdjustRGBA32ForAlphaComp(0, buf.data());
    EXPECT_EQ(buf, before);
    VEL_AdjustRGBA32ForAlphaComp(1, buf.data());
    for (size_t i = 0; i < buf.size(); i += 4) {
        const uint32_t a = before[i + 3];
        for (int c = 0; c < 3; ++c) {
            uint32_t want = before[i + c];
            // At alpha 128, 100 gives 199.2 and is stored as 199, while 200 gives 398 and is
            // limited to 255.
            if (a != 0) want = std::min(static_cast<uint32_t>(before[i + c] / (a / 255.0)), 255u);
            ASSERT_EQ(buf[i + c], want) << i;
        }
    }
    EXPECT_EQ(buf[255 * 4 + 0], 200);  // alpha 255 is divided too: unchanged value
}

TEST_F(AlphaUtilities, PremultiplyAndBackOnRGBA64) {
    uint16_t px[] = {40000, 1000, 65535, 32768, 5, 6, 7, 0, 65535, 65535, 0, 1};
    VEL_AdjustRGBA64PreFilter(px, 3, 1);
    // Same truncation in 16 bits: 40000 at alpha 32768 gives 20000.3, stored as 20000.
    const uint16_t pre[] = {static_cast<uint16_t>(40000 * (32768 / 65535.0)),
                            static_cast<uint16_t>(1000 * (32768 / 65535.0)),
                            static_cast<uint16_t>(65535 * (32768 / 65535.0)),
                            32768,
                            5,
                            6,
                            7,
                            0,
                            1,
                            1,
                            0,
                            1};
    EXPECT_EQ(0, std::memcmp(px, pre, sizeof px));
    VEL_AdjustRGBA64PostFilter(px, 3, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(px[c], std::min(static_cast<uint32_t>(pre[c] / (32768 / 65535.0)), 65535u));
    EXPECT_EQ(px[4], 5);
    EXPECT_EQ(px[8], 65535);  // 1 / (1/65535), limited
}

TEST_F(AlphaUtilities, MaskAndTextureWeightAlpha) {
    // Without an enabled mask or a texture map nothing changes.
    std::vector<uint8_t> buf(static_cast<size_t>(kW) * kH * 4, 200);
    engine().mask.enabled = 0;
    VEL_AdjustRGBA32ByMaskAndTexture(buf.data(), kW, kH);
    EXPECT_EQ(buf[3], 200);

    VEL_CreateLayer(2, kW, kH);
    uint16_t* layer = engine().layers.slots[2].pixels.data();
    for (int32_t i = 0; i < kW * kH; ++i)
        for (int c = 0; c < 3; ++c) layer[i * 4 + c] = static_cast<uint16_t>((i * 13 % 256) * 257);
    VEL_CreateTexture(2);
    engine().mask.enabled = 1;
    for (int32_t i = 0; i < kW * kH; ++i)
        engine().mask.values[i] = static_cast<uint16_t>(i % 3 == 0 ? 65535 : i * 97);
    // A texture value of 64 gives 64 * 131070 >> 8 = 32767; from 128 on it counts as full. A full
    // mask value is skipped because (65535 * 65535) >> 16 would give 65534 and lose one.
    auto weight = [&](int32_t cx, int32_t cy) {
        const int32_t i = cy * kW + cx;
        uint32_t w = 65535;
        const uint32_t t = engine().paint.texture_map[i];
        if (t < 128) w = (t * 131070) >> 8;
        const uint32_t m = engine().mask.values[i];
        if (m < 65535) w = (w * m) >> 16;
        return w;
    };
    VEL_AdjustRGBA32ByMaskAndTexture(buf.data(), kW, kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(buf[(y * kW + x) * 4 + 3], static_cast<uint8_t>((weight(x, y) / 65535.0) * 200))
                << x << "," << y;
    EXPECT_EQ(buf[0], 200);  // colour stays

    // A rectangle partly off the canvas: only the pixels on it change.
    constexpr int32_t w = 10, h = 6;
    std::vector<uint8_t> rect(w * h * 4, 255);
    VEL_AdjustRGBA32RectByMaskAndTexture(rect.data(), kW - 4, -2, w, h);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const int32_t cx = kW - 4 + i, cy = j - 2;
            // Columns 0 to 3 of rows 2 to 5 lie on the canvas. weight() indexes the maps without a
            // range check, so it may be called for those pixels alone.
            const bool on = cx < kW && cy >= 0;
            const uint8_t want = on ? static_cast<uint8_t>((weight(cx, cy) / 65535.0) * 255) : 255;
            ASSERT_EQ(rect[(j * w + i) * 4 + 3], want) << i << "," << j;
        }
    VEL_AdjustRGBA32RectByMaskAndTexture(nullptr, 0, 0, w, h);
}

// The source holds blue, green, red; the layer holds red, green, blue, alpha in 16 bits. Bytes are
// multiplied by 256, so blue 15 at pixel (2, 1) becomes 3840 and 255 becomes 65280, while alpha is
// set to the full 65535.
TEST_F(AlphaUtilities, LoadTakesBlueGreenRedRowsIntoTheCurrentLayer) {
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayer(2);
    // Three pixels take 9 bytes, leaving 3 of padding, so a loader that ignored the stride would
    // misread row 1.
    constexpr int32_t w = 3, h = 2, stride = 12;  // padded rows
    uint8_t bgr[stride * h] = {};
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            bgr[j * stride + i * 3 + 0] = static_cast<uint8_t>(10 + i + j * 3);  // B
            bgr[j * stride + i * 3 + 1] = 100;                                   // G
            bgr[j * stride + i * 3 + 2] = 255;                                   // R
        }
    VEL_Load(bgr, stride, w, h);
    const auto px = layer_pixels(2);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const uint16_t* p = &px[(j * kW + i) * 4];
            EXPECT_EQ(p[0], 255 * 256);
            EXPECT_EQ(p[1], 100 * 256);
            EXPECT_EQ(p[2], (10 + i + j * 3) * 256);
            EXPECT_EQ(p[3], 65535);
        }
    EXPECT_EQ(px[(0 * kW + w) * 4 + 3], 0);  // beyond the picture
    EXPECT_EQ(px[(h * kW) * 4 + 3], 0);
}

}  // namespace
}  // namespace vel
