// Golden checksums of the inverse-mapped transforms and the quadrilateral warps.
#include "effect_golden.h"

namespace vel::test {
namespace {

const GoldenCase kTransforms[] = {
    {"Elliptical", {900, 900, 0, 0, 0, 0}, 0x6ed6ab0327d7efb1ull},
    {"Elliptical", {700, 800, 0, 0, 0, 0}, 0xef80618c7bff8985ull, 1},  // ellipse back to the rectangle
    {"Lens", {400, 0, 0, 0, 0, 0}, 0xc5205c962c203973ull},
    {"Marble", {300, 200, 200, 0, 0, 0}, 0x6aad854f473aed4eull},
    {"Offset", {700, 600, 0, 0, 0, 0}, 0x0b59fae0d89c0db9ull},
    {"Offset", {700, 600, 0, 0, 0, 0}, 0xb884a24c76baecd9ull, 1},  // background
    {"Offset", {700, 600, 0, 0, 0, 0}, 0xb9b570084fc6bae1ull, 2},  // repeated edge
    {"Pinch", {500, 800, 500, 500, 0, 0}, 0xa033265e798130b6ull},
    {"Ripple", {500, 100, 60, 500, 500, 0}, 0x97f043071c69ff41ull},
    {"Ripple", {500, 100, 60, 300, 600, 0}, 0xebf6151663c6c214ull, 1},  // tangential, off centre
    {"Spin", {500, 800, 500, 500, 0, 0}, 0xe9ededa2515c7354ull},
    {"Spin Wave", {600, 700, 30, 500, 500, 0}, 0xa4504019b7366fc8ull},
    {"Wave", {400, 200, 0, 0, 0, 0}, 0xcc3a9f2452b08f09ull},
    {"Wave", {400, 200, 0, 0, 0, 0}, 0xf1530d88d04e8a02ull, 2},  // both ways
    {"Wow", {600, 0, 0, 0, 0, 0}, 0x83bdd4468af68860ull, 1},
    {"Zig Zag", {400, 200, 0, 0, 0, 0}, 0x41328c6130de46d0ull, 1},
    {"Frosted Glass", {100, 0, 0, 0, 0, 0}, 0x3176a76f94022f8full},
};

const GoldenCase kWarps[] = {
    {"Perspective", {500, 300, 500, 700, 0, 0}, 0xc15f9b57a1179dbaull},
    {"Warp", {400, 600, 400, 600, 0, 0}, 0x959901b1e487694aull},
    {"Stretch", {400, 600, 0, 0, 0, 0}, 0x52a07caa2a8bc272ull},
    {"Vertical Pivot", {400, 100, 600, 900, 0, 0}, 0xc566067f8197461bull},
    {"Horizontal Pivot", {400, 100, 600, 900, 0, 0}, 0xb11b13cd57e5796full},
    {"Skew", {500, 400, 500, 600, 0, 0}, 0x238404bd4d85d331ull},
};

TEST_F(EffectGolden, Transforms) {
    expect_goldens(kTransforms);
}

TEST_F(EffectGolden, Warps) {
    expect_goldens(kWarps);
}

}  // namespace
}  // namespace vel::test
