// Golden checksums of the effects that run the engine's own filters.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Pins the output of the effects in the table to stored checksums. Each row gives an effect name,
// six slider values and the 64-bit result expected, and the single test hands the whole table to
// expect_goldens. Fields left off the end of a row keep GoldenCase's own defaults.
const GoldenCase kCases[] = {
    {"Anti Alias", {600, 400, 700, 300, 600, 500}, 0xd046658f0d42a65bull},
    {"Adaptive Blur", {600, 400, 700, 300, 600, 500}, 0xb61dc07401a9db64ull},
    {"Detail Blur", {600, 400, 700, 300, 600, 500}, 0x83d88501606a1129ull},
    {"Value Blur", {600, 400, 0, 0, 0, 0}, 0xcac61c91ca629b1bull},
    {"Hyper Contrast", {300, 0, 0, 0, 0, 0}, 0xfefc80aa804f944cull},
    {"Adjust Lab", {600, 350, 550, 0, 0, 0}, 0x7885092c12378825ull},
    {"Basic Threshold", {450, 0, 0, 0, 0, 0}, 0xf556e2297c0ec523ull},
    {"Line Art Cleaner", {500, 300, 0, 0, 0, 0}, 0xa22c470e40d02aa3ull},
    {"Bas Relief", {500, 0, 0, 0, 0, 0}, 0x524165576a689c8aull, 1},
    {"Vignette", {500, 600, 300, 0, 0, 0}, 0x7a2e910042d24303ull, 0, 0, {1, 1}},
    {"Grayscale", {0, 0, 0, 0, 0, 0}, 0x40770b05036eb5edull},
};

TEST_F(EffectGolden, EngineFilters) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
