// Golden checksums of the generators: seeded marks over the picture.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Checks the drawing and noise generators against stored checksums, with one call of
// expect_goldens for the whole table. The marks are placed by seed, so a checksum holds only for
// the seed it was taken with: the second "Lines" row sets 7 and the other rows keep the default.
// Rows that share their sliders, such as the two of "Plasma", differ in the options after the
// checksum and so cover separate settings of one effect.
const GoldenCase kCases[] = {
    {"Lines", {300, 150, 500, 300, 80, 800}, 0xfd3c6235dbf12d9dull, 1, 0, {1, 1}},
    {"Lines", {300, 150, 500, 300, 80, 800}, 0xfe1d46028c76ac4bull, 0, 2, {0, 0}, 7},  // white, screen,
                                                                                       // parallel, hard
    {"Points", {300, 100, 900, 0, 0, 0}, 0xd44298939a8c2ccdull, 1, 0, {1}},
    {"Circles", {300, 60, 600, 100, 800, 0}, 0x84e71d8efc602217ull, 1, 0, {0, 1}},
    {"Circles", {300, 60, 600, 100, 800, 0}, 0x54454223ed6a4979ull, 1, 1, {1, 1}},  // filled, multiply
    {"Rectangles", {300, 60, 40, 500, 100, 800}, 0xf3dc1a3c06cfb189ull, 1, 0, {0, 1}},
    {"Rectangles", {300, 60, 40, 0, 100, 800}, 0xf55ae4609855ca5full, 1, 0, {1, 0}},
    {"Splines", {100, 100, 100, 500, 100, 900}, 0xfbd0812ccb726be7ull, 1},
    {"Worms", {200, 200, 400, 200, 900, 0}, 0xc34b9ffc8537f7e6ull, 1, 0, {1}},
    {"Fibers", {200, 300, 40, 100, 300, 600}, 0xf4e57f596e40da6full, 1},
    {"Trees", {20, 500, 300, 600, 300, 1000}, 0x82c942389a473fbcull, 1, 0, {1}},
    {"Generate Noise", {20, 20, 400, 0, 0, 0}, 0x7b409cb0dc5613d4ull, 0, 0, {1}},
    {"Blobs", {100, 100, 0, 0, 0, 0}, 0x349e855f482b8383ull, 1},
    {"Plasma", {500, 0, 0, 0, 0, 0}, 0x5041a9876a74b18aull, 1},
    {"Plasma", {500, 0, 0, 0, 0, 0}, 0x734efcd66b40b8acull, 1, 0, {1}},  // rainbow
    {"Sine Plasma", {200, 300, 100, 200, 0, 0}, 0x86a91fe52585152cull, 1},
    {"Fractal Plasma", {0, 0, 0, 0, 0, 0}, 0xda9baa97aefbf0c8ull, 1, 0, {1}},
    {"Generate Perlin Noise", {100, 100, 0, 0, 0, 0}, 0xf7fb03b5126789a0ull, 1},
    {"Generate Perlin Noise", {100, 300, 0, 0, 0, 0}, 0xf52c4fa16daa691cull, 1, 0, {1}},  // turbulence
    {"Pattern", {100, 100, 0, 80, 700, 0}, 0x8f72f147a4c2faa1ull, 4, 1},
    {"Pattern", {150, 100, 300, 40, 1000, 0}, 0xeae618174df64d44ull, 3, 0, {1}},
};

TEST_F(EffectGolden, Generators) {
    // The length travels with the array, so a new row needs no count changed here.
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
