// Golden checksums of the recipes.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Holds the recipe effects to stored checksums, driven through expect_goldens in one test. The
// three "Contrast Mask" rows keep their slider at 300 and change only what follows the checksum,
// so a failure in one of them alone points to that option rather than to the slider's handling.
const GoldenCase kCases[] = {
    {"Charcoal", {300, 300, 0, 0, 0, 0}, 0x966ddfc1f6df3314ull},
    {"Color Pencil", {300, 600, 0, 0, 0, 0}, 0xe7c2ace5b2d0b500ull},
    {"Color Pencil", {300, 200, 0, 0, 0, 0}, 0x2bdfbf10d0242d0full, 1},
    {"Color Pencil 2", {300, 500, 0, 0, 0, 0}, 0xe29e467cafa10ff1ull},
    {"Crayon", {300, 600, 400, 0, 0, 0}, 0x21de510ba197f028ull},
    {"Pointillism", {300, 600, 400, 100, 0, 0}, 0x78326472e8920cb9ull},
    {"Contrast Mask", {300, 0, 0, 0, 0, 0}, 0xb30a7b083e19c772ull},
    {"Contrast Mask", {300, 0, 0, 0, 0, 0}, 0x34519727409fc3adull, 1},
    {"Contrast Mask", {300, 0, 0, 0, 0, 0}, 0xed8d37c7637b40eeull, 0, 0, {1}},
    {"Photo Pop", {300, 60, 0, 0, 0, 0}, 0x47142270a4ef8ea2ull},
    {"Photo Detailer", {300, 300, 60, 300, 0, 0}, 0x1b7bfd8bd49d67f7ull},
    {"Glow", {300, 0, 0, 0, 0, 0}, 0xd037420148d6dd9full},
    {"Radiant", {100, 400, 0, 0, 0, 0}, 0x0e1f46f5d5f9998aull},
    {"Edge3", {300, 300, 0, 0, 0, 0}, 0x765ac52b03ab45ffull},
    {"Emboss3", {300, 400, 0, 0, 0, 0}, 0x7e936122f71074b5ull},
    {"Outliner 1", {300, 0, 0, 0, 0, 0}, 0x48dc35ab3c18e106ull},
    {"Outliner 2", {300, 60, 300, 0, 0, 0}, 0x1db35e3de2bf2d6dull},
    {"Drop Shadow", {80, 60, 125, 0, 0, 0}, 0xd8130b605ba2d0eaull},
    {"Watercolor and Ink", {300, 60, 300, 0, 0, 0}, 0x6c5e6ed558c0cbd4ull},
};

// GoogleTest identifies a test by suite and name, so the second argument must be unique among the
// EffectGolden tests.
TEST_F(EffectGolden, Recipes) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
