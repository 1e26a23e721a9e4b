// Golden checksums of the source-to-destination effects.
#include "effect_golden.h"

namespace vel::test {
namespace {

// "Gaussian Blur" and "Median" run at a small and a larger setting, as the slider decides how far
// they reach; for "Median" 49 is still radius 0, so 60 sits just above doing nothing. The trailing
// 2 in "Maximum2" and "Minimum2" is part of the name.
const GoldenCase kCases[] = {
    {"Blur", {1000, 0, 0, 0, 0, 0}, 0xcd2c94c7df5cf24dull},
    {"Blur More", {150, 700, 0, 0, 0, 0}, 0x12e47f4d3f0d11edull},
    {"Gaussian Blur", {80, 0, 0, 0, 0, 0}, 0x09a4451e0a8f4758ull},
    {"Gaussian Blur", {300, 0, 0, 0, 0, 0}, 0xb65b0f1315c1ba64ull},
    {"Motion Blur", {550, 600, 200, 0, 0, 0}, 0x06ede8641acc95deull},
    {"Radial Blur", {400, 300, 0, 0, 0, 0}, 0xd4807ae6cae4b448ull},
    {"Zoom Blur", {500, 300, 0, 0, 0, 0}, 0x0eea479a613d7888ull},
    {"Arithmetic Mean", {150, 0, 0, 0, 0, 0}, 0xd298b7dae5f22df2ull},
    {"Midpoint", {150, 0, 0, 0, 0, 0}, 0xc3a8d68d99758c09ull},
    {"Geometric Mean", {150, 0, 0, 0, 0, 0}, 0x3ff643bc6590f631ull},
    {"Harmonic Mean", {150, 0, 0, 0, 0, 0}, 0xbc827e20587a4008ull},
    {"Maximum2", {100, 0, 0, 0, 0, 0}, 0xf60487deebd7fe5full},
    {"Minimum2", {100, 0, 0, 0, 0, 0}, 0xca3b6e6e5e68d544ull},
    {"Median", {150, 0, 0, 0, 0, 0}, 0x456cf9ee74414a36ull},
    {"Median", {60, 0, 0, 0, 0, 0}, 0x936a6d8754658ec8ull},
};

// This shares its suite with the other golden tables, so its test name has to stay unique among
// them.
TEST_F(EffectGolden, Blurs) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
