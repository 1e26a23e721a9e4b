// What the colour-only, grey-plane, transform and warp effects promise
// through the exported door, beyond their golden checksums.
#include "effect_golden.h"

namespace vel::test {
namespace {

class EffectProperties : public EffectGolden {
  protected:
    std::vector<uint16_t> after(const GoldenCase& c) {
        run_case(c);
        return layer_pixels(2);
    }
    std::vector<uint16_t> fixture() {
        TearDown();
        SetUp();
        make_fixture();
        return layer_pixels(2);
    }
};

TEST_F(EffectProperties, MiddleSlidersMapTheLayerOntoItself) {
    const std::vector<uint16_t> before = fixture();
    for (const char* name : {"Perspective", "Warp", "Stretch", "Skew", "Offset"}) {
        const std::vector<uint16_t> out = after({name, {500, 500, 500, 500, 500, 500}, 0});
        std::size_t differ = 0;
        for (std::size_t i = 0; i < out.size(); i += 4) {
            // The layer holds 8-bit values widened; opaque pixels come back
            // exactly, and the premultiplied round trip may move the colour of
            // translucent ones by up to 255 / alpha steps.
            const int32_t alpha = before[i + 3] >> 8;
            const int32_t slack = alpha == 255 || alpha == 0 ? 0 : (255 + alpha - 1) / alpha;
            for (std::size_t c = 0; c < 4; ++c) {
                const int32_t o = out[i + c] >> 8, b = before[i + c] >> 8;
                if (alpha == 0 ? c == 3 && o != 0 : (o > b + slack || o + slack < b)) ++differ;
            }
        }
        EXPECT_EQ(differ, 0u) << name;
    }
}

TEST_F(EffectProperties, LowSlidersTakeTheSmallestSetting) {
    struct Pair {
        GoldenCase low, edge;
    };
    const Pair same[] = {
        {{"Halftone", {0, 0, 0, 0, 0, 0}, 0}, {"Halftone", {19, 0, 0, 0, 0, 0}, 0}},
        {{"Unsharp Mask", {50, 800, 300, 0, 0, 0}, 0}, {"Unsharp Mask", {50, 800, 300, 199, 0, 0}, 0}},
        {{"Dust and Scratches", {0, 900, 1000, 0, 0, 0}, 0},
         {"Dust and Scratches", {19, 900, 1000, 0, 0, 0}, 0}},
    };
    for (const Pair& p : same) EXPECT_EQ(after(p.low), after(p.edge)) << p.low.name;
    // From 200 up "Unsharp Mask" runs a second pass.
    EXPECT_NE(after({"Unsharp Mask", {50, 800, 300, 199, 0, 0}, 0}),
              after({"Unsharp Mask", {50, 800, 300, 200, 0, 0}, 0}));
}

TEST_F(EffectProperties, ColourOnlyEffectsKeepAlphaAndGreyOnesAreGrey) {
    const std::vector<uint16_t> before = fixture();
    struct Case {
        GoldenCase run;
        bool grey;
    };
    const Case cases[] = {
        {{"Oil Paint", {300, 200, 0, 0, 0, 0}, 0}, false},
        {{"Halftone", {120, 0, 0, 0, 0, 0}, 0}, false},
        {{"Scribble", {800, 0, 0, 0, 0, 0}, 0}, false},
        {{"Bevel", {100, 900, 900, 100, 100, 300}, 0}, false},
        {{"Emboss", {350, 300, 600, 0, 0, 0}, 0}, false},
        {{"Edge2", {300, 500, 500, 0, 0, 0}, 0}, true},
        {{"Fingerprint", {200, 200, 0, 0, 0, 0}, 0}, true},
        {{"Hugo Noise", {500, 500, 500, 0, 0, 0}, 0}, true},
        {{"Perlin Noise", {500, 0, 0, 0, 0, 0}, 0}, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint16_t> out = after(c.run);
        EXPECT_NE(out, before) << c.run.name;
        for (std::size_t i = 0; i < out.size(); i += 4) {
            ASSERT_EQ(out[i + 3] >> 8, before[i + 3] >> 8) << c.run.name;
            // Where the layer is opaque the store writes the plane's grey as it is.
            if (c.grey && before[i + 3] == 0xFFFF) {
                ASSERT_EQ(out[i], out[i + 1]) << c.run.name;
                ASSERT_EQ(out[i], out[i + 2]) << c.run.name;
            }
        }
    }
}

TEST_F(EffectProperties, TransformsLeaveUncoveredPixelsClear) {
    // The ellipse leaves the canvas corners to the background, whose alpha is 0.
    const std::vector<uint16_t> out = after({"Elliptical", {500, 500, 0, 0, 0, 0}, 0});
    const std::size_t last = out.size() - 4;
    EXPECT_EQ(out[last + 3], 0);
    const std::vector<uint16_t> warped = after({"Stretch", {300, 300, 0, 0, 0, 0}, 0});
    EXPECT_EQ(warped[last + 3], 0);  // shrunk: the corner lies outside the quad
}

}  // namespace
}  // namespace vel::test
