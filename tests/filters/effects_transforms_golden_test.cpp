// Golden checksums of the inverse-mapped transforms and the quadrilateral warps.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Compares coordinate-moving effects with stored checksums, in two tables that are checked by
// separate tests. The transforms come first and the quadrilateral warps after them, so a failure
// already tells which group is affected. The three "Offset" rows share sliders 700 and 600 and
// differ only in how the uncovered area is filled.
const GoldenCase kTransforms[] = {
    {"Elliptical", {900, 900, 0, 0, 0, 0}, 0x605addddc7574db1ull},
    {"Elliptical", {700, 800, 0, 0, 0, 0}, 0xb2f82c8fb054f680ull, 1},  // ellipse back to the rectangle
    {"Lens", {400, 0, 0, 0, 0, 0}, 0x674bfbc5af1e7d0eull},
    {"Marble", {300, 200, 200, 0, 0, 0}, 0xd0efc6a7a51a0559ull},
    {"Offset", {700, 600, 0, 0, 0, 0}, 0x0b59fae0d89c0db9ull},
    {"Offset", {700, 600, 0, 0, 0, 0}, 0xb884a24c76baecd9ull, 1},  // background
    {"Offset", {700, 600, 0, 0, 0, 0}, 0xb9b570084fc6bae1ull, 2},  // repeated edge
    {"Pinch", {500, 800, 500, 500, 0, 0}, 0x767432c2df2cf6daull},
    {"Ripple", {500, 100, 60, 500, 500, 0}, 0xb2728eb98fffad23ull},
    {"Ripple", {500, 100, 60, 300, 600, 0}, 0x975b9ed59c38ef31ull, 1},  // tangential, off centre
    {"Spin", {500, 800, 500, 500, 0, 0}, 0xb6928af12f6f1af4ull},
    {"Spin Wave", {600, 700, 30, 500, 500, 0}, 0x089ed63b229942ecull},
    {"Wave", {400, 200, 0, 0, 0, 0}, 0x02416c16bb6961b8ull},
    {"Wave", {400, 200, 0, 0, 0, 0}, 0x4c8673169db6af2aull, 2},  // both ways
    {"Wow", {600, 0, 0, 0, 0, 0}, 0x465b875b04945e79ull, 1},
    {"Zig Zag", {400, 200, 0, 0, 0, 0}, 0xc4f24d9b37033ddbull, 1},
    {"Frosted Glass", {100, 0, 0, 0, 0, 0}, 0x3176a76f94022f8full},
};

// These rows set sliders only and leave the options at their defaults. The sliders are mostly
// uneven, such as 400, 100, 600 and 900 for both pivots, so that mixing up two of them would be
// likely to show.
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
