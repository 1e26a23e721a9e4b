// Golden checksums of the tiled patterns, backgrounds and textures, from the
// shipped pattern library.
#include "effect_golden.h"

namespace vel::test {
namespace {

// Checks tiled patterns, backgrounds and textures against stored checksums, drawing the
// script-based ones from the pattern library. The macro joins adjacent string literals at compile
// time, so its argument must be a literal and VEL_SOURCE_DIR must expand to one. The checksums
// depend on the scripts too: editing a library file named in the table can fail a row although no
// code has changed.
#define LIBRARY(file) VEL_SOURCE_DIR "/data/patterns/" file

// The script path is the last field, so rows with one must spell out the options, flags and seed
// before it, even where these are plain.
const GoldenCase kCases[] = {
    {"Patternizer", {0, 0, 0, 500, 500, 300}, 0x125eb9cb1e4fd3a4ull, 0, 0, {1}, 12000},
    {"Patternizer", {200, 300, 400, 600, 700, 1000}, 0xd3953f1534519c30ull, 0, 0, {0, 1}, 77},
    {"Pattern Explorer",
     {0, 0, 0, 500, 500, 1000},
     0xd05f78f3961f091full,
     0,
     0,
     {1},
     9000,
     {},
     LIBRARY("other/scales.vpat")},
    {"Pattern Explorer",
     {100, 100, 100, 550, 450, 500},
     0xf8b0cd85073cde43ull,
     0,
     0,
     {0, 1},
     5,
     {},
     LIBRARY("utility/grid.vpat")},
    {"Backgrounds Material",
     {500, 0, 0, 0, 0, 0},
     0xc6d8eff5546c995full,
     0,
     0,
     {},
     1,
     {},
     LIBRARY("material/wood.vpat")},
    {"Backgrounds Nature",
     {300, 0, 0, 0, 0, 0},
     0xa02bdf804593be85ull,
     0,
     0,
     {},
     1,
     {},
     LIBRARY("nature/pebbles.vpat")},
    {"Backgrounds Utility",
     {1000, 0, 0, 0, 0, 0},
     0x14d53ca39b1dcde3ull,
     0,
     0,
     {},
     1,
     {},
     LIBRARY("utility/grid.vpat")},
    {"Texturize Bump Material",
     {500, 600, 500, 600, 0, 0},
     0x1fdcc360649c852aull,
     0,
     0,
     {},
     1,
     {},
     LIBRARY("material/brick.vpat")},
    {"Texturize Bump Nature",
     {500, 600, 500, 600, 0, 0},
     0xf2bf44d47b0facfcull,
     0,
     0,
     {1},
     1,
     {},
     LIBRARY("nature/bark.vpat")},
    {"Displacement Bump Surface",
     {300, 0, 0, 0, 0, 0},
     0x1da9897d5b77014bull,
     0,
     0,
     {},
     1,
     {},
     LIBRARY("surface/concrete.vpat")},
};

TEST_F(EffectGolden, TiledPatterns) {
    expect_goldens(kCases);
}

}  // namespace
}  // namespace vel::test
