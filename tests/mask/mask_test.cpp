// The selection mask: whole-buffer operations, conversions, marking and
// applying.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/engine.h"
#include "velcore.h"

namespace {

constexpr int32_t kW = 8;
constexpr int32_t kH = 4;
constexpr int32_t kN = kW * kH;

// Every test gets a document of 8 x 4 pixels with layer 2 current. A stored mask value of 65535
// means open and 0 closed, and a new document starts fully open.
class Mask : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, 8, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        VEL_SetLayer(2);
    }
    void TearDown() override { VEL_DeleteImage(); }

    // Points into the engine's own buffer and is fetched again on each use; it needs an open
    // document.
    uint16_t* mask() { return vel::engine().mask.values.data(); }
    uint16_t* layer() { return vel::engine().layers.slots[2].pixels.data(); }
    void fill_mask(uint16_t v) {
        for (int32_t i = 0; i < kN; ++i) mask()[i] = v;
    }
};

TEST_F(Mask, FreshDocumentReadsUnmaskedAndInvertTwiceRestores) {
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(VEL_GetMask64(x, y), 0);
    // The largest value, 31 * 2047 = 63457, still fits 16 bits.
    for (int32_t i = 0; i < kN; ++i) mask()[i] = static_cast<uint16_t>(i * 2047);
    VEL_InvertMask();
    EXPECT_EQ(mask()[3], 65535 - 3 * 2047);
    // The getter returns the complement of what is stored: 65535 - 59394 = 6141, the value from
    // before the inversion.
    EXPECT_EQ(VEL_GetMask64(3, 0), 3 * 2047);
    VEL_InvertMask();
    for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], i * 2047);
}

TEST_F(Mask, GetMask64ReadsZeroOutsideDisabledOrWithoutLayer) {
    // A closed mask reads 65535, so each 0 below comes from a refused read and not from the mask's
    // content.
    fill_mask(0);
    EXPECT_EQ(VEL_GetMask64(0, 0), 65535);
    EXPECT_EQ(VEL_GetMask64(-1, 0), 0);
    EXPECT_EQ(VEL_GetMask64(kW, 0), 0);
    EXPECT_EQ(VEL_GetMask64(0, kH), 0);
    VEL_EnableMask(0);
    EXPECT_EQ(VEL_GetMask64(0, 0), 0);
    VEL_EnableMask(1);
    VEL_DeleteLayer(2);
    EXPECT_EQ(VEL_GetMask64(0, 0), 0);
}

TEST_F(Mask, ClearMaskMapsTheAverageGrey) {
    // The average grey is subtracted from 65280: (65280, 0, 0) averages 21760 and gives 43520.
    // Averages below 256 open the mask fully, so 255 gives 65535 while 256 gives 65024, and the
    // result does not fall below 0.
    struct Case {
        int32_t r, g, b;
        uint16_t expected;
    } cases[] = {
        {0, 0, 0, 65535},         {255, 255, 255, 65535}, {256, 256, 256, 65024},
        {65535, 65535, 65535, 0}, {65280, 0, 0, 43520},   {300, 300, 301, 64980},
    };
    for (const Case& c : cases) {
        VEL_ClearMask(c.r, c.g, c.b);
        EXPECT_EQ(mask()[0], c.expected) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(mask()[kN - 1], c.expected);
    }
}

TEST_F(Mask, SaveThenLoadKeepsStepValuesAndOpensTheTopStep) {
    // Steps of 8 in the high byte, from 255 down to 7, with a zero low byte, so the 8-bit form
    // loses nothing.
    for (int32_t i = 0; i < kN; ++i) mask()[i] = static_cast<uint16_t>((255 - i * 8) * 256);
    mask()[5] = 65535;
    // Five bytes of padding per row check that both directions follow the stride.
    constexpr int32_t stride = kW * 3 + 5;
    std::vector<uint8_t> grey(stride * kH, 0xAB);
    VEL_SaveMask(grey.data(), stride);
    EXPECT_EQ(grey[0], 0);          // 65280 -> 255 - 255
    EXPECT_EQ(grey[3 * 1 + 1], 8);  // (255 - 8) * 256
    EXPECT_EQ(grey[kW * 3], 0xAB);  // padding untouched
    // Overwrites the mask so that the values below must come from the load.
    fill_mask(1234);
    VEL_LoadMask(grey.data(), stride, kW, kH);
    // A saved byte of 0 loads as 65535, while any other byte b loads as 65280 - b * 256. Pixels 0
    // and 5 both saved as 0 and can no longer be told apart.
    EXPECT_EQ(mask()[0], 65535);  // 65280 came back open
    EXPECT_EQ(mask()[5], 65535);
    for (int32_t i = 1; i < kN; ++i) {
        if (i == 5) continue;
        EXPECT_EQ(mask()[i], (255 - i * 8) * 256) << i;
    }
}

TEST_F(Mask, LoadMaskClipsItsBlockToTheCanvas) {
    std::vector<uint8_t> big((kW + 4) * 3 * (kH + 4), 30);
    fill_mask(7);
    // The block is 12 x 8 on a canvas of 8 x 4. Its stride still describes the full 12 pixels, and
    // the surplus is ignored.
    VEL_LoadMask(big.data(), (kW + 4) * 3, kW + 4, kH + 4);
    for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], 65280 - 30 * 256);
    fill_mask(7);
    // Pixels 0 and 1 change; the rest of row 0 and all of row 1 keep their 7.
    VEL_LoadMask(big.data(), (kW + 4) * 3, 2, 1);  // only a 2 x 1 corner
    EXPECT_EQ(mask()[1], 65280 - 30 * 256);
    EXPECT_EQ(mask()[2], 7);
    EXPECT_EQ(mask()[kW], 7);
}

TEST_F(Mask, ConversionsBetweenMaskAndCurrentLayer) {
    mask()[0] = 65535;
    mask()[1] = 0;
    mask()[2] = 254;
    mask()[3] = 255;
    mask()[4] = 40000;
    VEL_CreateImageFromMask();
    // Grey is 65535 minus the mask, capped at 65280: 40000 gives 25535, while 0 and 254 both hit
    // the cap and 255 just meets it.
    const uint16_t expect_grey[] = {0, 65280, 65280, 65280, 25535};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layer()[4 * i], expect_grey[i]) << i;
        EXPECT_EQ(layer()[4 * i + 2], expect_grey[i]);
        EXPECT_EQ(layer()[4 * i + 3], 65535);
    }
    layer()[0] = 100;  // colour untouched by the alpha conversion
    VEL_CreateAlphaFromMask();
    EXPECT_EQ(layer()[0], 100);
    // Alpha takes the mask value directly, neither inverted nor capped.
    EXPECT_EQ(layer()[4 * 4 + 3], 40000);

    uint16_t* px = layer();
    // The average is a whole-number division: 901 / 3 = 300.
    px[0] = 300, px[1] = 300, px[2] = 301;    // average 300
    px[4] = 65535, px[5] = 65535, px[6] = 0;  // average 43690
    px[7] = 1111;
    VEL_CreateMaskFromImage();
    // Dark pixels open the mask: the average is taken from 65280, so 43690 leaves 21590.
    EXPECT_EQ(mask()[0], 65280 - 300);
    EXPECT_EQ(mask()[1], 65280 - 43690);
    VEL_CreateMaskFromAlpha();
    // The alpha conversion copies pixel 1's alpha unchanged.
    EXPECT_EQ(mask()[1], 1111);
}

TEST_F(Mask, ConversionsDoNothingWithoutACurrentPlane) {
    // With layer 2 deleted there is no plane to read or write, and the mask must keep this value.
    fill_mask(500);
    VEL_DeleteLayer(2);
    VEL_CreateMaskFromImage();
    VEL_CreateMaskFromAlpha();
    VEL_CreateImageFromMask();
    VEL_ClearMasked(1, 2, 3, 4);
    EXPECT_EQ(mask()[0], 500);
}

// The strength argument and the per-operation match rules over one image.
TEST_F(Mask, MarkingOperationsMarkMatchesAndKeepTheRest) {
    std::vector<uint8_t> img(kN * 4, 0);
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        img[4 * i] = r, img[4 * i + 1] = g, img[4 * i + 2] = b, img[4 * i + 3] = a;
    };
    set(0, 10, 20, 30, 0);
    set(1, 10, 20, 31, 255);
    set(2, 100, 100, 100, 128);
    set(3, 120, 100, 100, 100);

    // 777 is not a multiple of 256, so no strength can produce it; a pixel still holding it was
    // not marked.
    fill_mask(777);
    // A match is marked with (255 - strength) * 256: strength 0 gives 65280, 100 gives 39680 and
    // 255 gives 0. Pixel 1 differs by one in blue and is left alone.
    VEL_CreateMaskFromRGBAImageColor(img.data(), 10, 20, 30, 0);
    EXPECT_EQ(mask()[0], 65280);  // strength 0 marks with 65280, not 65535
    EXPECT_EQ(mask()[1], 777);

    fill_mask(777);
    VEL_CreateMaskFromRGBAImageColor(img.data(), 10, 20, 30, 255);
    EXPECT_EQ(mask()[0], 0);
    VEL_CreateMaskFromRGBAImageColor(img.data(), 10, 20, 31, 100);
    EXPECT_EQ(mask()[1], 155 * 256);

    // Tolerance 0 is exact, 100 (256 on the 8-bit scale) takes everything.
    fill_mask(777);
    // The tolerance in percent becomes T = t * 256 / 100 with the fraction cut: 8 gives 20, 10
    // gives 25, 7 gives 17.
    VEL_CreateMaskFromRGBAImageColorRange(img.data(), 10, 20, 30, 0, 1);
    EXPECT_EQ(mask()[0], 254 * 256);
    EXPECT_EQ(mask()[1], 777);
    VEL_CreateMaskFromRGBAImageColorRange(img.data(), 255, 0, 255, 100, 2);
    for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(mask()[i], 253 * 256);

    // t = 8 gives T = 20: 120 - 100 = 20 is in, 21 would not be.
    fill_mask(777);
    VEL_CreateMaskFromRGBAImageColorRange(img.data(), 100, 100, 100, 8, 0);
    EXPECT_EQ(mask()[2], 65280);
    EXPECT_EQ(mask()[3], 65280);
    // Red is now 21 away, so pixel 3 keeps the 65280 of the call before; a match would have stored
    // 250 * 256 because of the strength of 5.
    VEL_CreateMaskFromRGBAImageColorRange(img.data(), 99, 100, 100, 8, 5);
    EXPECT_EQ(mask()[3], 65280);

    // Alpha range: t = 10 gives T = 25.
    fill_mask(777);
    // Alpha 128 is 3 away and 100 exactly 25, both inside; 255 is 130 away.
    VEL_CreateMaskFromRGBAImageAlphaRange(img.data(), 125, 10, 0);
    EXPECT_EQ(mask()[2], 65280);
    EXPECT_EQ(mask()[3], 65280);
    EXPECT_EQ(mask()[1], 777);

    // Luminance: pixel 3 averages 106, reference (90, 90, 91) averages 90.
    fill_mask(777);
    // Pixel 3 is 16 away from the reference, just outside a tolerance of 15 and inside 17. Pixel
    // 2, averaging 100, is 10 away.
    VEL_CreateMaskFromRGBAImageLuminanceRange(img.data(), 90, 90, 91, 6, 0);  // T = 15
    EXPECT_EQ(mask()[2], 65280);
    EXPECT_EQ(mask()[3], 777);
    VEL_CreateMaskFromRGBAImageLuminanceRange(img.data(), 90, 90, 91, 7, 0);  // T = 17
    EXPECT_EQ(mask()[3], 65280);

    // Diff marks with the value itself where any of the four bytes differ.
    std::vector<uint8_t> other = img;
    // Only the alpha byte of pixel 1 changes, which is enough to count as a difference.
    other[4 * 1 + 3] = 254;
    fill_mask(777);
    // The value is cut to 16 bits, so 0x12345 is stored as 0x2345.
    VEL_CreateMaskFromDiff_RGBA32(img.data(), other.data(), 0x12345);
    EXPECT_EQ(mask()[1], 0x2345);
    EXPECT_EQ(mask()[0], 777);

    std::vector<uint8_t> rgb(kN * 3, 0);
    rgb[3] = 1, rgb[4] = 2, rgb[5] = 3;
    fill_mask(777);
    VEL_CreateMaskFromRGB24ImageColor(rgb.data(), 1, 2, 3, 0);
    EXPECT_EQ(mask()[1], 65280);
    EXPECT_EQ(mask()[0], 777);

    std::vector<uint8_t> flood(kN, 0);
    // Only a flood value of 1 marks; 2 leaves the mask as it was.
    flood[4] = 1, flood[5] = 2;
    fill_mask(777);
    VEL_CreateMaskFromFloodMask(flood.data(), 55);
    EXPECT_EQ(mask()[4], 200 * 256);
    EXPECT_EQ(mask()[5], 777);

    VEL_CreateMaskFromRGBAImageColor(nullptr, 0, 0, 0, 0);  // null images do nothing
    VEL_CreateMaskFromDiff_RGBA32(img.data(), nullptr, 0);
    EXPECT_EQ(mask()[0], 777);
}

// Hue range around the circle: the pixels' hues are red 0, 350 (255, 0, 43 is
// 349.88, cut to -10 from red), 10 (255, 43, 0 is 10.12), 20 (255, 85, 0),
// 180 (0, 255, 255) and a grey (hue -1).
TEST_F(Mask, HueRangeWrapsAroundZero) {
    const uint8_t colours[][3] = {{255, 0, 0},  {255, 0, 43},  {255, 43, 0},
                                  {255, 85, 0}, {0, 255, 255}, {9, 9, 9}};
    std::vector<uint8_t> img(kN * 4, 0);
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c) img[4 * i + c] = colours[i][c];
    struct Case {
        uint8_t r, g, b;
        int32_t t;
        // Hue tolerances are a percentage of half the circle: 10 gives 18 degrees, 12 gives 21.
        // From the reference at -10, hue 10 is 20 away, so it is out with the first and in with
        // the second; the grey at -1 is 9 away and in with both.
        bool want[6];
    } cases[] = {
        {200, 0, 0, 10, {true, true, true, false, false, true}},  // H = 18; the grey's -1 is 1 from 0
        {0, 200, 200, 10, {false, false, false, false, true, false}},
        {255, 0, 43, 10, {true, true, false, false, false, true}},  // 349.88: 10.12 is 20 away
        {255, 0, 43, 12, {true, true, true, false, false, true}},   // H = 21
    };
    for (const Case& k : cases) {
        fill_mask(777);
        VEL_CreateMaskFromRGBAImageHueRange(img.data(), k.r, k.g, k.b, k.t, 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(mask()[i], k.want[i] ? 65280 : 777)
                << int(k.r) << "," << int(k.g) << "," << k.t << " px " << i;
    }
}

TEST_F(Mask, ApplyMaskToAlphaScalesByTheHighByte) {
    std::vector<uint8_t> img(kN * 4, 200);
    // The high byte is 128, so 128 * 200 >> 8 = 100.
    mask()[0] = 0x8000;
    mask()[1] = 0;
    VEL_EnableMask(0);  // the RGBA32 form applies whatever the flag says
    VEL_ApplyMaskToAlpha_RGBA32(img.data());
    EXPECT_EQ(img[3], (128 * 200) >> 8);
    EXPECT_EQ(img[7], 0);
    // Even an open mask lowers alpha slightly, because its high byte is 255 and the shift divides
    // by 256: 200 becomes 199.
    EXPECT_EQ(img[11], (255 * 200) >> 8);
    EXPECT_EQ(img[0], 200);
}

TEST_F(Mask, ApplyMaskToProcessingSourceHonoursTheEnabledFlag) {
    vel::Engine& e = vel::engine();
    VEL_ApplyMaskToAlpha_IPLSrcRGBA();  // no buffer: nothing
    // This call needs a source buffer in the engine, four bytes for each canvas pixel, so the test
    // allocates it.
    ASSERT_TRUE(e.ipl.IPLSrcBuffer32.allocate(kN * 4));
    std::memset(e.ipl.IPLSrcBuffer32.data(), 100, kN * 4);
    mask()[0] = 0;
    VEL_EnableMask(0);
    VEL_ApplyMaskToAlpha_IPLSrcRGBA();
    // With the mask disabled even the closed pixel keeps its alpha, unlike in the RGBA32 form.
    EXPECT_EQ(e.ipl.IPLSrcBuffer32[3], 100);
    VEL_EnableMask(1);
    VEL_ApplyMaskToAlpha_IPLSrcRGBA();
    EXPECT_EQ(e.ipl.IPLSrcBuffer32[3], 0);
    EXPECT_EQ(e.ipl.IPLSrcBuffer32[7], (255 * 100) >> 8);
}

TEST_F(Mask, ReplaceFromAlphaRangeIgnoresTheMask) {
    std::vector<uint8_t> img(kN * 4, 0);
    // From the reference 101, alpha 126 is exactly 25 away and replaced; 127 is 26 away and kept.
    img[3] = 100, img[7] = 126, img[11] = 127;
    // Everything is closed, so a replacement that respected the mask would change nothing.
    fill_mask(0);
    // The new alpha is cut to a byte: 0x104 becomes 4.
    VEL_ReplaceFromRGBAImageAlphaRange(img.data(), 101, 10, 1, 2, 3, 0x104);  // T = 25
    EXPECT_EQ(img[0], 1);
    EXPECT_EQ(img[3], 4);
    EXPECT_EQ(img[7], 4);
    EXPECT_EQ(img[8], 0);
    EXPECT_EQ(img[11], 127);
}

TEST_F(Mask, ClearMaskedBlendsThroughTheMask) {
    uint16_t* px = layer();
    for (int32_t i = 0; i < kN * 4; ++i) px[i] = 0xFF00;
    px[4 * 2 + 3] = 0x1234;
    mask()[0] = 65535;
    mask()[1] = 0;
    mask()[2] = 0x8000;
    mask()[3] = 0x8000;
    VEL_ClearMasked(0, 0, 0, 0);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[4], 0xFF00);  // closed: unchanged
    // Half open: halfway to black, alpha fully opaque.
    const uint32_t half = ((0u * 0x8000) + ((0xFF00u * (65535 - 0x8000)) >> 8)) >> 8;
    EXPECT_EQ(px[8], half);
    // The partly open pixel loses its old alpha 0x1234 and becomes opaque, whatever alpha was
    // passed.
    EXPECT_EQ(px[11], 65535);
    VEL_ClearMasked(200, 0, 0, 9);
    // Pixel 3 still holds the result of the first clear, so 200 is mixed with that value and gives
    // 41918.
    EXPECT_EQ(px[12], ((200u * 0x8000) + ((half * (65535 - 0x8000)) >> 8)) >> 8);

    VEL_EnableMask(0);
    VEL_ClearMasked(1, 2, 3, 4);
    // With the mask off the closed pixel is cleared too, to each argument times 256.
    EXPECT_EQ(px[4], 0x100);
    EXPECT_EQ(px[7], 0x400);
}

TEST_F(Mask, ClearMaskedAlphaLoadsThroughTheMask) {
    uint16_t* px = layer();
    for (int32_t i = 0; i < kN; ++i) {
        px[4 * i] = px[4 * i + 1] = px[4 * i + 2] = 0x1000;
        // Pixel 3 is fully transparent, so its old colour must not enter the result.
        px[4 * i + 3] = i == 3 ? 0 : 0x8000;
    }
    mask()[0] = 65535;
    mask()[1] = 0;
    mask()[2] = 0x4000;
    mask()[3] = 0x4000;
    VEL_ClearMaskedAlpha(0x20, 0x30, 0x40, 0x50);
    EXPECT_EQ(px[0], 0x2000);
    EXPECT_EQ(px[3], 0x5000);
    EXPECT_EQ(px[4], 0x1000);  // closed
    EXPECT_EQ(px[7], 0x8000);
    // The new value is on the 8-bit scale and the old one on 16 bits, so only the old product is
    // shifted before the sum.
    auto blend = [](uint32_t s8, uint32_t d, uint32_t w) {
        return ((s8 * w) + ((d * (65535 - w)) >> 8)) >> 8;
    };
    // Gives 16383, about a quarter: red of pixel 2 goes from 4096 to 5119, a quarter of the way to
    // 0x2000.
    const uint32_t w = (65535u * 0x4000) >> 16;  // the mask's weight
    EXPECT_EQ(px[8], blend(0x20, 0x1000, w));
    EXPECT_EQ(px[11], blend(0x50, 0x8000, w));
    EXPECT_EQ(px[12], 0x2000);            // a transparent pixel takes the colour
    // There is no old alpha to mix in, so only the weighted new one remains: 80 * 16383 >> 8 =
    // 5119.
    EXPECT_EQ(px[15], (0x50u * w) >> 8);  // and the weighted alpha

    VEL_EnableMask(0);
    VEL_ClearMaskedAlpha(1, 2, 3, 4);
    EXPECT_EQ(px[4], 0x100);
    EXPECT_EQ(px[7], 0x400);
}

TEST_F(Mask, MaskLinesRoundTripThroughTheHighByte) {
    fill_mask(65535);
    mask()[kW + 2] = 0;
    mask()[kW + 3] = 0x12FF;
    // Two bytes per sample is the longest a row can get, when no neighbours are equal.
    std::vector<uint8_t> line(2 * kW + 4, 0xEE);
    // Eight equal samples make a single record, the count and the high byte.
    EXPECT_EQ(VEL_GetMaskLineRLE(line.data(), 0), 2);
    EXPECT_EQ(line[0], kW);
    EXPECT_EQ(line[1], 0xFF);
    // The row number is not part of the encoded line, so row 0 can be written to row 2.
    VEL_PutMaskLineRLE(line.data(), 2);
    for (int32_t x = 0; x < kW; ++x) EXPECT_EQ(mask()[2 * kW + x], 65280);  // open comes back as 65280
    const int32_t n = VEL_GetMaskLineRLE(line.data(), 1);
    // Four runs of two bytes each: two open samples, the 0, the 0x12FF and four open ones.
    EXPECT_EQ(n, 8);
    fill_mask(7);
    VEL_PutMaskLineRLE(line.data(), 1);
    EXPECT_EQ(mask()[kW + 1], 65280);
    EXPECT_EQ(mask()[kW + 2], 0);
    EXPECT_EQ(mask()[kW + 3], 0x1200);
    // Row 0 keeps its filling, so the write stayed within row 1.
    EXPECT_EQ(mask()[0], 7);
    EXPECT_EQ(VEL_GetMaskLineRLE(line.data(), kH), 0);  // rows off the canvas
    EXPECT_EQ(VEL_GetMaskLineRLE(line.data(), -1), 0);
    VEL_PutMaskLineRLE(line.data(), kH);
    EXPECT_EQ(VEL_GetMaskLineRLE(nullptr, 0), 0);
}

TEST_F(Mask, OperationsWithoutADocumentDoNothing) {
    // The mask and layer buffers belong to the document, so from here on the test looks only at
    // return values and at its own image.
    VEL_DeleteImage();
    std::vector<uint8_t> img(kN * 4, 0);
    VEL_InvertMask();
    VEL_ClearMask(0, 0, 0);
    VEL_SaveMask(img.data(), kW * 3);
    VEL_LoadMask(img.data(), kW * 3, kW, kH);
    VEL_CreateMaskFromRGBAImageColor(img.data(), 0, 0, 0, 0);
    VEL_ApplyMaskToAlpha_RGBA32(img.data());
    EXPECT_EQ(VEL_GetMask64(0, 0), 0);
    EXPECT_EQ(VEL_GetMaskLineRLE(img.data(), 0), 0);
    VEL_PutMaskLineRLE(img.data(), 0);
    VEL_ClearMaskedAlpha(1, 2, 3, 4);
    EXPECT_EQ(img[0], 0);
}

}  // namespace
