// Golden checksums of the colour-only effects on the RGB24 pair.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Runs the colour-only effects and compares each result with a stored checksum, through one call
// of expect_goldens. Many effects appear twice: either the sliders stay and an option changes, as
// with "Halftone" in part and "Scribble", or a slider crosses into another case, as when the
// fourth slider of "Unsharp Mask" goes from 0 to 300. A checksum tells that the result changed but
// not where, so these pairs are what narrows a failure down to one setting.
const GoldenCase kCases[] = {
    {"Oil Paint", {300, 200, 0, 0, 0, 0}, 0x048e5190f33598bcull},
    {"Oil Paint", {500, 500, 0, 0, 0, 0}, 0x5027b1af1b807f86ull, 0, 0, {1, 1}},  // circular window, bins per
                                                                                 // channel
    {"Stipple", {700, 0, 0, 0, 0, 0}, 0x90e4a8a4538db84aull, 1, 0},
    {"Stipple", {900, 0, 0, 0, 0, 0}, 0x44278b64e8bed912ull, 0, 1},  // the picture's colours
    {"Histogram Stretch", {10, 10, 0, 0, 0, 0}, 0x5c98759f7d87375full},
    {"Negative", {0, 0, 0, 0, 0, 0}, 0x74a7fbc12ad218a8ull},
    {"Posterize", {0, 0, 0, 0, 0, 0}, 0x3c3302adf4935e28ull},
    {"Solarize", {0, 0, 0, 0, 0, 0}, 0x40aa2163e50a273cull},
    {"Watercolor Tint", {800, 0, 0, 0, 0, 0}, 0xa4ccc2ce677cfc1eull},
    {"Watercolor Tint", {800, 0, 0, 0, 0, 0}, 0xad34c1d5271465e2ull, 0, 0, {1, 1}},  // stronger edges, paper
                                                                                     // grain
    {"Dust and Scratches", {30, 500, 1000, 0, 0, 0}, 0x2c21e7894560b290ull},
    {"Dust and Scratches", {10, 900, 500, 0, 0, 0}, 0xf217c2c7c0e4dc64ull},  // below 20: radius 2
    {"Halftone", {120, 0, 0, 0, 0, 0}, 0x0df7dee3b7aad3e3ull},
    {"Halftone", {200, 0, 0, 0, 0, 0}, 0x8b0ec35a90c288f3ull, 0, 0, {1}},  // one screen per channel
    {"Color Noise", {300, 0, 0, 0, 0, 0}, 0xf73a034bbe045046ull},
    {"Color Noise", {300, 0, 0, 0, 0, 0}, 0x6e3b23a85286ed13ull, 1},  // shared offsets
    {"Sharpen", {800, 0, 0, 0, 0, 0}, 0xe3ceda4229b4cff5ull},
    {"Sharpen More", {30, 800, 0, 0, 0, 0}, 0x4e42f38ccfeae690ull},
    {"Unsharp Mask", {50, 800, 300, 0, 0, 0}, 0x1aaf5de2793cb589ull},
    {"Unsharp Mask", {50, 800, 300, 300, 0, 0}, 0xd39781e0214650a7ull},  // three passes
    {"Bevel", {100, 900, 900, 100, 100, 300}, 0x45dd024b1ff80786ull},
    {"Crackle", {700, 0, 0, 0, 0, 0}, 0xc9d644d032dcbbc2ull, 1},
    {"Crackle", {700, 0, 0, 0, 0, 0}, 0x7197a98a274908e1ull, 0, 0, {1}},  // light cracks
    {"Gausy", {400, 500, 700, 0, 0, 0}, 0x88a29904ab0cd906ull},
    {"Gausy", {400, 500, 700, 0, 0, 0}, 0xfa41aafacd7c44c3ull, 1},  // multiplied
    {"Scribble", {800, 0, 0, 0, 0, 0}, 0xdecd7a96dc4ba7a7ull},
    {"Scribble", {800, 0, 0, 0, 0, 0}, 0x8ef64705def470c5ull, 1, 0, {1}},  // coloured loops
};

TEST_F(EffectGolden, Rgb24) {
    // A stored value belongs to the exact sliders, options and seed of its row; changing one of
    // those calls for a new checksum as well.
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
