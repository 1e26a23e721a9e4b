// Colour-model conversions: the ranges, the grey and wrap rules, and round
// trips, against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "core/arith.h"
#include "filters/color_models.h"
#include "platform/math/det_math.h"

namespace vel {
namespace {

// RgbToHsv marks a grey with hue -1, since 0 would mean red. Callers have to handle that value
// before they use the hue as an angle.
TEST(ColorModels, HsvOfGreyAndPrimaries) {
    for (int32_t v : {0, 1, 128, 255}) {
        double h, s, val;
        RgbToHsv(v, v, v, h, s, val);
        EXPECT_EQ(h, -1.0);
        EXPECT_EQ(s, 0.0);
        EXPECT_DOUBLE_EQ(val, v * (1.0 / 255.0));
    }
    struct Case {
        int32_t r, g, b;
        double h, s, v;
    };
    // Hue is 60 times the sector value. For (255, 0, 128) red is the maximum and (0 - 128) / 255
    // is about -0.502, giving -30.118, which wraps to 329.882. For (100, 50, 0) it is (50 - 0) /
    // 100 * 60 = 30, and the value is 100 / 255 because only the maximum counts.
    const Case cases[] = {
        {255, 0, 0, 0.0, 1.0, 1.0},
        {0, 255, 0, 120.0, 1.0, 1.0},
        {0, 0, 255, 240.0, 1.0, 1.0},
        {255, 0, 255, 300.0, 1.0, 1.0},  // red is max and tests first: (G-B)/d = -1, wrapped to 300
        {255, 255, 0, 60.0, 1.0, 1.0},
        {0, 255, 255, 180.0, 1.0, 1.0},
        {255, 0, 128, 360.0 - 30.117647058823529, 1.0, 1.0},
        {100, 50, 0, 30.0, 1.0, 100.0 / 255.0},
    };
    for (const Case& c : cases) {
        double h, s, v;
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-9) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
    }
}

// With no saturation all channels equal the value or lightness, whatever the hue. 0.5 * 255 is
// 127.5 and the conversion truncates, so 127 is expected and not 128.
TEST(ColorModels, ZeroSaturationIgnoresHue) {
    for (double hue : {0.0, 90.0, 200.0, 359.0}) {
        uint8_t r, g, b;
        HsvToRgb(hue, 0.0, 0.5, r, g, b);
        EXPECT_EQ(r, 127);
        EXPECT_EQ(g, 127);
        EXPECT_EQ(b, 127);
        HslToRgb(hue, 0.0, 0.5, r, g, b);
        EXPECT_EQ(r, 127);
        EXPECT_EQ(g, 127);
        EXPECT_EQ(b, 127);
    }
    double h, s, l;
    // RgbToHsl gives a grey hue 0, unlike the -1 of RgbToHsv, so code that tests for greys by hue
    // cannot be moved from one model to the other.
    RgbToHsl(77, 77, 77, h, s, l);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(l, 77 * (1.0 / 255.0));
}

TEST(ColorModels, HsvHslKnownColours) {
    uint8_t r, g, b;
    HsvToRgb(360.0, 1.0, 1.0, r, g, b);  // 360 counts as 0
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 0, 0}));
    HsvToRgb(30.0, 1.0, 1.0, r, g, b);  // sector 0: (v, u, p), u = 0.5
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 127, 0}));
    HslToRgb(240.0, 1.0, 0.5, r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 255}));
    HslToRgb(330.0, 1.0, 0.5, r, g, b);  // hue(450) wraps to 90: m2
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 0, 127}));
    double h, s, l;
    RgbToHsl(255, 0, 0, h, s, l);
    EXPECT_NEAR(h, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(l, 0.5);
    RgbToHsl(0, 0, 255, h, s, l);
    EXPECT_NEAR(h, 240.0, 1e-9);
    RgbToHsl(191, 64, 64, h, s, l);  // l > 0.5 uses d / (2 - max - min)
    // 191 + 64 is 255, so the denominator is 1 and the expected saturation is 127 / 255, about
    // 0.498.
    EXPECT_NEAR(s, (127.0 / 255.0) / (2.0 - 255.0 / 255.0), 1e-12);
}

// The steps differ so that the channels seldom coincide. Red and green both reach 255 while blue
// stops at 247, which leaves black as the only grey in the grid. One unit of slack covers the
// truncation to bytes.
TEST(ColorModels, RoundTripsStayWithinOneUnit) {
    for (int32_t r = 0; r < 256; r += 15)
        for (int32_t g = 0; g < 256; g += 17)
            for (int32_t b = 0; b < 256; b += 13) {
                double h, s, l;
                uint8_t o[3];
                RgbToHsl(r, g, b, h, s, l);
                HslToRgb(h, s, l, o[0], o[1], o[2]);
                EXPECT_LE(std::abs(o[0] - r), 1);
                EXPECT_LE(std::abs(o[1] - g), 1);
                EXPECT_LE(std::abs(o[2] - b), 1);
                double v;
                RgbToHsv(r, g, b, h, s, v);
                // Black comes back with hue -1; it is set to 0 so that HsvToRgb gets a hue within
                // its circle. The colour does not change, as saturation is 0 there.
                if (h < 0) h = 0;
                HsvToRgb(h, s, v, o[0], o[1], o[2]);
                EXPECT_LE(std::abs(o[0] - r), 1);
                EXPECT_LE(std::abs(o[1] - g), 1);
                EXPECT_LE(std::abs(o[2] - b), 1);
                double X, Y, Z, L, A, B;
                // The way out takes two calls and the way back one, so this checks LabToRgb
                // against RgbToXyz and XyzToLab together.
                RgbToXyz(r, g, b, X, Y, Z);
                XyzToLab(X, Y, Z, L, A, B);
                LabToRgb(L, A, B, o[0], o[1], o[2]);
                EXPECT_LE(std::abs(o[0] - r), 1) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(o[1] - g), 1);
                EXPECT_LE(std::abs(o[2] - b), 1);
            }
}

TEST(ColorModels, XyzAndLabReferencePoints) {
    double X, Y, Z, L, a, b;
    RgbToXyz(255, 255, 255, X, Y, Z);
    EXPECT_NEAR(X, 95.05, 1e-9);  // 0.4124 + 0.3576 + 0.1805 of 100
    EXPECT_NEAR(Y, 100.0, 1e-9);
    EXPECT_NEAR(Z, 108.9, 1e-9);
    // This is the reference white itself, so each ratio is 1 and a and b vanish. It differs
    // slightly from the 95.05 and 108.9 that RgbToXyz gives for white, which would leave a small
    // tint.
    XyzToLab(95.047, 100.0, 108.883, L, a, b);
    EXPECT_NEAR(L, 100.0, 1e-9);
    EXPECT_NEAR(a, 0.0, 1e-9);
    EXPECT_NEAR(b, 0.0, 1e-9);
    RgbToXyz(0, 0, 0, X, Y, Z);
    EXPECT_EQ(X, 0.0);
    XyzToLab(0, 0, 0, L, a, b);
    EXPECT_NEAR(L, 116.0 * (16.0 / 116.0) - 16.0, 1e-12);
    // The linear segment: c = 10/255 is below 0.04045.
    RgbToXyz(10, 0, 0, X, Y, Z);
    EXPECT_DOUBLE_EQ(Y, 0.2126 * ((10 * (1.0 / 255.0)) / 12.92 * 100.0));
    // Out-of-gamut values clamp; negatives from LabToXyz become 0.
    uint8_t r, g, bb;
    // X = 200 puts red near 6.48 and green near -1.94, so one call reaches both ends of the clamp.
    XyzToRgb(200.0, 0.0, 0.0, r, g, bb);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    // With L = 0 the Z term is 16/116 - 500/200, about -2.36, well below zero.
    LabToXyz(0.0, 0.0, 500.0, X, Y, Z);
    EXPECT_EQ(Z, 0.0);
}

// XyzToRgb reads its bytes from a table of thresholds: they must be the
// formula's own, densely across the range the table covers and outside it.
TEST(ColorModels, XyzToRgbBytesAreTheFormulas) {
    // The reference works one channel at a time: 0.5 encodes to about 0.7354, times 255 is 187.5,
    // stored as 187. Truncation comes before the clamp, so the bytes for infinities and NaN depend
    // on trunc_i32, and the table has to agree with that.
    const auto formula = [](double c) {
        const double e = c > 0.0031308 ? 1.055 * dmath::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
        return static_cast<uint8_t>(std::clamp(trunc_i32(e * 255.0), 0, 255));
    };
    std::mt19937_64 rng(255);
    std::uniform_real_distribution<double> dense(-40.0, 40.0), wide(-40000.0, 40000.0);
    // Past the table's end (x near 31598 puts red there), infinities, NaN.
    std::vector<double> xs = {0.0,
                              -0.0,
                              1e12,
                              -1e12,
                              1e300,
                              -1e300,
                              31598.0,
                              31599.0,
                              -31598.0,
                              1e-300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    // Every fourth sample is wide, so 300000 land within -40 to 40, where the bytes change, and
    // 100000 check the far range.
    for (int32_t i = 0; i < 400000; ++i) xs.push_back(i % 4 == 0 ? wide(rng) : dense(rng));
    int32_t wrong = 0;
    for (const double x : xs) {
        uint8_t r, g, b;
        // Only X varies, but its three coefficients differ in size and sign: positive X drives red
        // and blue, negative X drives green.
        XyzToRgb(x, 0.0, 0.0, r, g, b);
        const double v = x / 100.0;
        // Mismatches are counted, not asserted one by one, so a bad table gives one failure
        // instead of thousands.
        if (r != formula(3.2406 * v) || g != formula(-0.9689 * v) || b != formula(0.0557 * v)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ColorModels, Cmyk) {
    double c, m, y, k;
    // The inputs act as ink amounts, and k is the smallest of them. Here 1 - k is 0, so the other
    // inks must be set to 0 rather than divided by it.
    RgbToCmyk(1.0, 1.0, 1.0, c, m, y, k);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(k, 1.0);
    // k is 0.5, so c = (1 - 0.5) / 0.5 = 1, m = 0 and y = (0.75 - 0.5) / 0.5 = 0.5.
    RgbToCmyk(1.0, 0.5, 0.75, c, m, y, k);
    EXPECT_DOUBLE_EQ(k, 0.5);
    EXPECT_DOUBLE_EQ(c, 1.0);
    EXPECT_DOUBLE_EQ(m, 0.0);
    EXPECT_DOUBLE_EQ(y, 0.5);
    uint8_t r, g, b;
    // Each ink is scaled by 1 - k and k is added: yellow gives 0.5 * 0.5 + 0.5 = 0.75.
    CmykToRgb(1.0, 0.0, 0.5, 0.5, r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 127);                        // (1 - 0.5) * 255 = 127.5
    EXPECT_EQ(b, 63);                         // (1 - 0.75) * 255 = 63.75
    // Ink -1 gives (1 + 1) * 255 = 510, and the expected byte is 254: a negative k is not clamped.
    CmykToRgb(0.0, 0.0, 0.0, -1.0, r, g, b);  // 510 keeps its low byte
    EXPECT_EQ(r, 510 & 255);
}

}  // namespace
}  // namespace vel
