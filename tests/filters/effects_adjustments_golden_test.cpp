// Golden checksums of the effects that run one kernel on the source buffer.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Fields are positional, so a row that sets flags must first spell out st1 and st2 as 0; seed and
// colour keep their defaults of 1 and (200, 60, 30). An effect listed twice covers another path:
// "Hyper Saturation" runs on both sides of its neutral 500, and "Adjust Color Balance" with
// different range flags. The checksum covers alpha too, so a row also fixes what the effect does
// to the half-transparent band and the clear corner.
const GoldenCase kCases[] = {
    {"Brightness and Contrast", {560, 650, 0, 0, 0, 0}, 0x5cb1bc8f7d3e2b0full},
    {"Brightness Histogram Equalize", {100, 900, 0, 0, 0, 0}, 0x39e827b14cab4a62ull},
    {"Brightness Histogram Stretch", {10, 10, 0, 0, 0, 0}, 0xd2ec336c98f1216bull},
    {"Brightness Histogram Stretch HSL", {10, 10, 0, 0, 0, 0}, 0xb209cdd415a54758ull},
    {"Gamma", {700, 0, 0, 0, 0, 0}, 0x129d65edf992f30eull},
    {"Histogram Equalize", {0, 1000, 0, 0, 0, 0}, 0x802cbe1d1145ba68ull},
    {"Adjust Color Balance", {700, 450, 300, 600, 0, 0}, 0x1320396df695c7f0ull, 0, 0, {1, 1, 0}},
    {"Adjust Color Balance", {700, 450, 300, 500, 0, 0}, 0x56d919074e32c0e4ull, 0, 0, {0, 0, 1}},
    {"Adjust HSL", {650, 600, 450, 0, 0, 0}, 0x4e46771cab7761c6ull},
    {"Adjust HSV", {350, 600, 550, 0, 0, 0}, 0x0d5c660bb93c075aull},
    {"Duotone", {900, 500, 200, 0, 0, 0}, 0x33670a3e070df66bull},
    {"Hyper Saturation", {650, 0, 0, 0, 0, 0}, 0x166563ab6cde33edull},
    {"Hyper Saturation", {300, 0, 0, 0, 0, 0}, 0xa32b645939cf4418ull},
    {"Threshold", {400, 1000, 0, 0, 0, 0}, 0x4aa093dacd5c0243ull},
    {"Tint", {620, 0, 0, 0, 0, 0}, 0xddd633f341905561ull},
    {"Horizontal Flip", {0, 0, 0, 0, 0, 0}, 0x5e4bae2f3c1309acull},
    {"Vertical Flip", {0, 0, 0, 0, 0, 0}, 0xde096f8832b5275cull},
    {"Despeckle", {0, 0, 0, 0, 0, 0}, 0x15b648ccebe12b9cull},
    {"Add Gaussian Noise", {100, 0, 0, 0, 0, 0}, 0x51049528df78cb4full},
    {"Add Gaussian Noise", {100, 0, 0, 0, 0, 0}, 0x1853a92f27e380e7ull, 0, 0, {1}},
    {"Add Negative Exponential Noise", {100, 0, 0, 0, 0, 0}, 0x967fe2fd4e751164ull},
    {"Add Rayleigh Noise", {100, 0, 0, 0, 0, 0}, 0xf49451177c55702bull},
    {"Add Uniform Noise", {150, 0, 0, 0, 0, 0}, 0x1b03b40eeb54fd73ull, 0, 0, {1}},
    {"Deinterlace", {0, 0, 0, 0, 0, 0}, 0xa0b4696a286b2449ull},
    {"Deinterlace", {0, 0, 0, 0, 0, 0}, 0x09511b6b7a548483ull, 0, 0, {1}},
    {"Mosaic", {160, 0, 0, 0, 0, 0}, 0x16ef2d876cf87f83ull},
};

// Each row starts from a rebuilt fixture, so rows can be added or reordered without changing other
// checksums. A mismatch does not stop the loop, so one run prints the new value for every row that
// changed.
TEST_F(EffectGolden, Adjustments) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
