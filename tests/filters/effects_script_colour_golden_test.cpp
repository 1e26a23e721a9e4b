// Golden checksums of the numbered script effects on the colour picture.
#include "effect_golden.h"

namespace vel::test {
namespace {

const GoldenCase kCases[] = {
    {"Colorize", {600, 700, 500, 0, 0, 0}, 0xd8fd6b785f65bfe8ull},
    {"Colorize", {100, 0, 800, 0, 0, 0}, 0xc09b3a9856b3f4ecull},
    {"Edge", {100, 800, 200, 0, 0, 0}, 0xf2bbe15ddf20dc53ull},
    {"Bump", {500, 600, 500, 0, 0, 0}, 0x5dd1726cd8ba54e6ull},
    {"Emboss2", {500, 375, 250, 300, 0, 0}, 0x300e38219f9d3e7cull},
    {"Maximum", {300, 0, 0, 0, 0, 0}, 0xf7608418c0b13667ull},
    {"Minimum", {300, 0, 0, 0, 0, 0}, 0xa61ff235e8d3493dull},
};

TEST_F(EffectGolden, ScriptColour) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
