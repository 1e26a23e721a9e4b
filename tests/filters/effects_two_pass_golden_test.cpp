// Golden checksums of the two-pass distortions, alpha carried along.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Holds the two-pass distortions to stored checksums through a single expect_goldens call.
// "Scratch" and "Glass" name seed 3 in their rows, which is part of what the checksum stands for.
// The two "Scratch" rows share sliders and seed, so their different values come from the flags
// alone, while pairs such as "Zoom" change sliders and flags together and cover two distinct
// settings.
const GoldenCase kCases[] = {
    {"Twirl", {750, 0, 0, 0, 0, 0}, 0xdf0c4aa9d768ddd2ull},
    {"Twirl", {250, 300, 200, 0, 0, 0}, 0xde24719726211693ull, 0, 0, {1}},
    {"Sine Distortion", {30, 30, 100, 100, 0, 0}, 0xf1625e96ac01608aull, 0, 0, {1}},
    {"Kaleidoscope", {500, 500, 200, 0, 0, 0}, 0x108856b06127bd52ull},
    {"Kaleidoscope", {300, 600, 100, 0, 0, 0}, 0x3b459fd05bcccabfull, 1},
    {"Scratch", {300, 200, 10, 0, 0, 0}, 0x87b64a50d7a92c78ull, 0, 0, {}, 3},
    {"Scratch", {300, 200, 10, 0, 0, 0}, 0xe034fd56efa1dba9ull, 0, 0, {1, 1}, 3},
    {"Waves", {300, 200, 0, 0, 0, 0}, 0x83d88501606a1129ull, 0, 0, {1}},
    {"Divider", {300, 300, 0, 0, 0, 0}, 0xd6578698c70f0383ull},
    {"Carpet", {100, 100, 0, 0, 0, 0}, 0xee5f470eafc7c444ull},
    {"Glass", {200, 400, 0, 0, 0, 0}, 0xea3658b19087b48eull, 0, 0, {}, 3},
    {"Voxel", {60, 0, 0, 0, 0, 0}, 0x19a053e6be60e58bull},
    {"Zoom", {150, 500, 500, 0, 0, 0}, 0xf98651d8f9692e4full, 0, 0, {1}},
    {"Zoom", {49, 520, 480, 0, 0, 0}, 0xd92ef4297a4a9583ull},
    {"Rotate", {560, 100, 0, 0, 0, 0}, 0x755aaa5059872b92ull},
    {"Tilt", {550, 500, 0, 0, 0, 0}, 0x32a92a4785f2fb99ull},
    {"Seamless", {100, 0, 0, 0, 0, 0}, 0xbae557cf779e3903ull},
};

TEST_F(EffectGolden, TwoPass) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
