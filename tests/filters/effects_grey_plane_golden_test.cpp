// Golden checksums of the effects through a grey plane ("Grayscale" is with
// the engine's filters).
#include "effect_golden.h"

namespace vel::test {
namespace {

const GoldenCase kCases[] = {
    {"Emboss", {350, 300, 600, 0, 0, 0}, 0x6c22cd66b7521bf8ull},
    {"Edge2", {300, 500, 500, 0, 0, 0}, 0x0441d7955a86e92bull},
    {"Edge2", {1000, 0, 1000, 0, 0, 0}, 0x7d0e213455d6447bull},
    {"Fingerprint", {200, 200, 0, 0, 0, 0}, 0xe95a236cc382d8e6ull},
    {"Fingerprint", {200, 0, 0, 0, 0, 0}, 0x6700e6dc9d448a2eull, 0, 0, {1}},  // white ridges, no smoothing
    {"Hugo Noise", {500, 500, 500, 0, 0, 0}, 0x02dc9aeb5aa99a5bull},
    {"Perlin Noise", {500, 0, 0, 0, 0, 0}, 0xcccc44a68303b649ull},
};

TEST_F(EffectGolden, GreyPlane) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
