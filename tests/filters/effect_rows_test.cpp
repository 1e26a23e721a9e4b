// The adjustment, blur and recipe rows through the exported door: neutral
// sliders, exact mirrors, what each row keeps, the selection mask, and the
// failure path.
#include <algorithm>

#include "effect_golden.h"
#include "platform/heap.h"

namespace vel::test {
namespace {

class EffectRows : public EffectGolden {
  protected:
    // The layer as the 8-bit buffers see it (the stores write whole high bytes).
    static std::vector<uint16_t> layer8() {
        auto v = layer_pixels(2);
        for (auto& x : v) x = static_cast<uint16_t>(x >> 8);
        return v;
    }
    void run(const char* name, std::initializer_list<int32_t> sliders,
             std::initializer_list<int32_t> flags = {}, int32_t st1 = 0) {
        int32_t s[6] = {500, 500, 500, 500, 500, 500}, f[6] = {};
        std::copy(sliders.begin(), sliders.end(), s);
        std::copy(flags.begin(), flags.end(), f);
        VEL_IPLImageProcess(0, name, 1, s[0], s[1], s[2], s[3], s[4], s[5], st1, 0, f[0], f[1], f[2], f[3],
                            f[4], f[5], 10, 20, 30, "");
    }
};

TEST_F(EffectRows, NeutralSlidersLeaveTheLayer) {
    const struct {
        const char* name;
        std::initializer_list<int32_t> s, f;
    } cases[] = {
        {"Adjust Color Balance", {500, 500, 500, 500}, {1, 1, 1}},
        {"Tint", {500}, {}},
        {"Brightness and Contrast", {500, 500}, {}},
        {"Gamma", {500}, {}},
        {"Hyper Saturation", {500}, {}},
        {"Median", {49}, {}},  // radius 0
        {"Add Gaussian Noise", {0}, {}},
    };
    for (const auto& c : cases) {
        make_fixture();
        const auto before = layer8();
        run(c.name, c.s, c.f);
        EXPECT_EQ(layer8(), before) << c.name;
        TearDown();
        SetUp();
    }
}

TEST_F(EffectRows, FlipsAreExactMirrors) {
    make_fixture();
    const auto before = layer8();
    run("Horizontal Flip", {});
    auto after = layer8();
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            for (int32_t c = 0; c < 4; ++c)
                ASSERT_EQ(after[(static_cast<size_t>(y) * kW + x) * 4 + c],
                          before[(static_cast<size_t>(y) * kW + (kW - 1 - x)) * 4 + c]);
    run("Horizontal Flip", {});
    run("Vertical Flip", {});
    run("Vertical Flip", {});
    EXPECT_EQ(layer8(), before);
}

// Colour balance touches only the ranges whose flag is 1.
TEST_F(EffectRows, ColourBalanceRangesFollowTheirFlags) {
    make_fixture();
    const auto before = layer8();
    run("Adjust Color Balance", {900, 900, 900, 500}, {0, 0, 0});
    EXPECT_EQ(layer8(), before);
    run("Adjust Color Balance", {900, 500, 500, 500}, {0, 1, 0});
    EXPECT_NE(layer8(), before);
}

// Colour-only rows keep alpha; a window filter with every channel moves it.
TEST_F(EffectRows, AlphaIsKeptWhereTheRowKeepsIt) {
    for (const char* name : {"Tint", "Threshold", "Add Uniform Noise", "Despeckle", "Histogram Equalize"}) {
        make_fixture();
        const auto before = layer_pixels(2);
        run(name, {700, 900});
        const auto after = layer_pixels(2);
        for (size_t i = 3; i < before.size(); i += 4)
            ASSERT_EQ(after[i] >> 8, before[i] >> 8) << name << " " << i;
        TearDown();
        SetUp();
    }
}

// A failure inside an effect records the dispatcher's message and leaves no
// scratch behind.
TEST_F(EffectRows, FailuresRecordTheMessageAndFreeTheScratch) {
    make_fixture();
    VEL_SetLastError("");
    inject_allocation_failure(0, 1000);
    run("Grayscale", {});
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "IPLImageProc Excpt");
    EXPECT_FALSE(engine().ipl.IPLSrcBuffer24);
    EXPECT_FALSE(engine().ipl.IPLDstBuffer24);
    EXPECT_TRUE(engine().ipl.IPLSrcBuffer32);
}

}  // namespace
}  // namespace vel::test
