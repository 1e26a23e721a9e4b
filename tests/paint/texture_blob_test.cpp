/*
 * Checks three operations that rewrite pixel data through the C interface: a byte map derived from
 * a layer, an in-place conversion of a layer's 16-bit pixels, and alpha keying on a caller's RGBA
 * buffer. Results are read straight from engine() state, where layers.slots and paint.texture_map
 * are shared by the calls, so a layer has to be created before its pixels are touched.
 */
#include <vector>

#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

using TextureBlob = test::DocumentTest;

// The slot must already hold pixels, and i counts whole pixels of four uint16_t each; neither is
// checked.
void set_pixel(int32_t slot, int32_t i, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    uint16_t* px = engine().layers.slots[slot].pixels.data() + i * 4;
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = a;
}

TEST_F(TextureBlob, TextureMapOfWhiteAndBlackLayers) {
    VEL_CreateLayer(1, kW, kH);  // opaque white
    VEL_CreateTexture(1);
    ASSERT_TRUE(engine().paint.texture_map);
    EXPECT_EQ(engine().paint.texture_map[0], 250);
    VEL_CreateLayer(2, kW, kH);  // transparent black
    VEL_CreateTexture(2);
    EXPECT_EQ(engine().paint.texture_map[kW * kH - 1], 4);
    VEL_DeleteTexture();
    EXPECT_FALSE(engine().paint.texture_map);
}

TEST_F(TextureBlob, BlobFromImage) {
    struct Case {
        int32_t mode;
        uint16_t in[4];
    };
    const Case cases[] = {
        {0, {65535, 65535, 65535, 65535}},
        {0, {65535, 65535, 65535, 8000}},
        {1, {65535, 65535, 65535, 65535}},
        {1, {0, 0, 0, 8192}},
        {1, {1000, 30000, 60000, 8191}},
        {1, {0x9000, 0x7000, 0x8100, 40000}},
        {2, {0, 0, 0, 65535}},
    };
    VEL_CreateLayer(2, kW, kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " pixel " << c.in[0] << "," << c.in[1] << ","
                                        << c.in[2] << "," << c.in[3]);
        set_pixel(2, 0, c.in[0], c.in[1], c.in[2], c.in[3]);
        VEL_CreateBlobFromImage(2, c.mode);
        const uint16_t* px = engine().layers.slots[2].pixels.data();
        // For {1000, 30000, 60000} g is 91000 / 3 = 30333, under 0x7FFF, so mode 1 lightens;
        // {0x9000, 0x7000, 0x8100} gives 32853 and darkens.
        const uint32_t g = (uint32_t{c.in[0]} + c.in[1] + c.in[2]) / 3;
        for (int ch = 0; ch < 3; ++ch) {
            double v = 0x7FFF;
            if (c.mode == 1) {
                const double x = c.in[ch];
                v = g >= 0x7FFF ? x - x * ((g - 0x7FFF) / 65534.0)
                                : x + ((0x7FFF - g) / 65534.0) * (65535 - x);
            }
            EXPECT_EQ(px[ch], static_cast<uint16_t>(v)) << "channel " << ch;
        }
        // Alpha 8191 is kept and 8192 is replaced: black gives 10239, white 65535 * 0.843 + 10239
        // = 65485 after truncation.
        EXPECT_EQ(px[3], c.in[3] > 0x1FFF ? static_cast<uint16_t>(g * 0.843 + 10239) : c.in[3]);
    }
    // The hand-checked corners: white becomes (0x7FFF x3, 65485), half grey in mode 1.
    set_pixel(2, 0, 65535, 65535, 65535, 65535);
    VEL_CreateBlobFromImage(2, 0);
    EXPECT_EQ(engine().layers.slots[2].pixels[3], 65485);
    // The previous call overwrote this pixel in place, so white is written again.
    set_pixel(2, 0, 65535, 65535, 65535, 65535);
    VEL_CreateBlobFromImage(2, 1);
    EXPECT_EQ(engine().layers.slots[2].pixels[0], 32766);
    VEL_CreateBlobFromImage(9, 0);  // no plane: nothing
}

TEST_F(TextureBlob, ColourKeyClearsOnlyThatColour) {
    std::vector<uint8_t> buf(static_cast<size_t>(kW) * kH * 4, 200);
    const uint8_t magenta[] = {255, 0, 255};
    for (int i : {0, 5, kW * kH - 1})
        for (int c = 0; c < 3; ++c) buf[i * 4 + c] = magenta[c];
    // Pixel 7 becomes 255, 0, 200, so blue alone keeps it from matching the key and its alpha
    // stays 200.
    buf[7 * 4 + 0] = 255;  // only red matches
    buf[7 * 4 + 1] = 0;
    VEL_SetAlphaFromRGBAImageColor(buf.data(), 255, 0, 255);
    for (int i = 0; i < kW * kH; ++i) {
        const bool key = i == 0 || i == 5 || i == kW * kH - 1;
        ASSERT_EQ(buf[i * 4 + 3], key ? 0 : 200) << i;
    }
    VEL_SetAlphaFromRGBAImageColor(nullptr, 1, 2, 3);
}

}  // namespace
}  // namespace vel
