// The HSL and HSV adjustment exports over a host RGBA32 block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "filters/color_models.h"
#include "velcore.h"

namespace vel {
namespace {

// The exports carry the interface's calling convention, so the pointer type is taken from one.
using Adjust = decltype(&VEL_ProcessBuffer_HSLAdjust);

// Steps of 51 give six levels per channel from 0 to 255, so 216 pixels, greys among them. Alpha is
// r ^ g, which varies from pixel to pixel, so a kernel that overwrote alpha with a constant would
// be caught.
std::vector<uint8_t> palette() {
    std::vector<uint8_t> px;
    for (int32_t r = 0; r < 256; r += 51)
        for (int32_t g = 0; g < 256; g += 51)
            for (int32_t b = 0; b < 256; b += 51)
                px.insert(px.end(), {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(r ^ g)});
    return px;
}

TEST(ColorAdjust, NoShiftGivesEachPixelBackWithinOneUnit) {
    for (Adjust adjust : {VEL_ProcessBuffer_HSLAdjust, VEL_ProcessBuffer_HSVAdjust}) {
        auto px = palette();
        const auto orig = px;
        const int32_t n = static_cast<int32_t>(px.size() / 4);
        // With one row the result could be the width or the pixel count; the 1 x 0 and 5 x 5 calls
        // in the last test pin it to the width.
        EXPECT_EQ(adjust(px.data(), n, 1, 0, 0, 0), n);
        for (std::size_t i = 0; i < px.size(); ++i) {
            if (i % 4 == 3)
                EXPECT_EQ(px[i], orig[i]);  // alpha kept
            else
                EXPECT_LE(std::abs(px[i] - orig[i]), 1) << i;
        }
    }
}

TEST(ColorAdjust, GreysStayGreyAndMoveInLightness) {
    for (Adjust adjust : {VEL_ProcessBuffer_HSLAdjust, VEL_ProcessBuffer_HSVAdjust}) {
        // The three greys have different alphas. Hue moves by 77 and saturation by 100, yet the
        // channels must stay equal: a grey has no hue, so adding saturation to it would bring in a
        // tint.
        std::vector<uint8_t> px = {0, 0, 0, 255, 128, 128, 128, 9, 250, 250, 250, 1};
        adjust(px.data(), 3, 1, 77, 100, 10);
        for (int32_t p = 0; p < 3; ++p) {
            EXPECT_EQ(px[p * 4], px[p * 4 + 1]);
            EXPECT_EQ(px[p * 4], px[p * 4 + 2]);
        }
        EXPECT_EQ(px[0], 25);   // 0 + 0.1 lightness: t(0.1 * 255)
        EXPECT_EQ(px[8], 255);  // clamped to 1
        EXPECT_EQ(px[7], 9);
    }
}

TEST(ColorAdjust, HueShiftsWrap) {
    for (Adjust adjust : {VEL_ProcessBuffer_HSLAdjust, VEL_ProcessBuffer_HSVAdjust}) {
        std::vector<uint8_t> px = {255, 0, 0, 255};
        // Pure red has hue 0, so -30 has to wrap to 330. Blue comes out as 127 from 127.5, which
        // reads back as about 330.12, hence the tolerance of 0.5.
        adjust(px.data(), 1, 1, -30, 0, 0);
        double h, s, l;
        RgbToHsl(px[0], px[1], px[2], h, s, l);
        EXPECT_NEAR(h, 330.0, 0.5);
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[1], 0);
        auto pal = palette();
        const auto orig = pal;
        // A full turn must act like no shift, for greys as well, apart from the unit lost to
        // truncation.
        adjust(pal.data(), static_cast<int32_t>(pal.size() / 4), 1, 360, 0, 0);
        for (std::size_t i = 0; i < pal.size(); ++i) EXPECT_LE(std::abs(pal[i] - orig[i]), 1);
    }
}

TEST(ColorAdjust, NothingHappensWithoutRows) {
    std::vector<uint8_t> px = {10, 20, 30, 40};
    EXPECT_EQ(VEL_ProcessBuffer_HSLAdjust(px.data(), 1, 0, 90, 50, 50), 1);
    EXPECT_EQ(VEL_ProcessBuffer_HSVAdjust(px.data(), 1, -3, 90, 50, 50), 1);
    EXPECT_EQ(px, (std::vector<uint8_t>{10, 20, 30, 40}));
    // A null buffer with a valid size must return before any pixel is read, and still gives the
    // width.
    EXPECT_EQ(VEL_ProcessBuffer_HSLAdjust(nullptr, 5, 5, 1, 1, 1), 5);
}

}  // namespace
}  // namespace vel
