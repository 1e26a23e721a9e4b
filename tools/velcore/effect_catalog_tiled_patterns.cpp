/*
 * Supplies the starting settings for the effects built on pattern scripts, pairing most rows with
 * a script path relative to the pattern library folder. The path is the last field, so a row that
 * names one must spell out the styles, flags, colour and seed before it, even where they equal the
 * defaults: {} leaves all six flags at 0, {1} turns on the first. "Patternizer" stops at its seed,
 * 12000, and so keeps an empty path, for which the listing prints no --path. Renaming a script in
 * the library means changing its row here.
 */
#include "effect_catalog.h"

namespace {

// One pattern of each library folder across the families, so the contact
// sheet shows every folder.
const EffectDefaults kRows[] = {
    {"Patternizer", {0, 0, 0, 500, 500, 300}, 0, 0, {1}, {40, 90, 200}, 12000},
    {"Pattern Explorer", {0, 0, 0, 500, 500, 1000}, 0, 0, {1}, {40, 90, 200}, 9000, "other/scales.vpat"},
    {"Backgrounds Material", {500, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "material/wood.vpat"},
    {"Backgrounds Nature", {500, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "nature/pebbles.vpat"},
    {"Backgrounds Surface", {500, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "surface/sand.vpat"},
    {"Backgrounds Other", {500, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "other/tartan.vpat"},
    {"Backgrounds Utility", {500, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "utility/grid.vpat"},
    {"Texturize Emboss Material",
     {350, 600, 600, 0, 0, 0},
     0,
     0,
     {},
     {40, 90, 200},
     1,
     "material/canvas.vpat"},
    {"Texturize Emboss Nature", {350, 600, 600, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "nature/foliage.vpat"},
    {"Texturize Emboss Surface", {350, 600, 600, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "surface/paper.vpat"},
    {"Texturize Emboss Other",
     {350, 600, 600, 0, 0, 0},
     0,
     0,
     {},
     {40, 90, 200},
     1,
     "other/diagonal_stripes.vpat"},
    {"Texturize Emboss Utility",
     {350, 600, 600, 0, 0, 0},
     0,
     0,
     {},
     {40, 90, 200},
     1,
     "utility/hatching.vpat"},
    {"Texturize Bump Material",
     {500, 600, 500, 600, 0, 0},
     0,
     0,
     {},
     {40, 90, 200},
     1,
     "material/brick.vpat"},
    {"Texturize Bump Nature", {500, 600, 500, 600, 0, 0}, 0, 0, {1}, {40, 90, 200}, 1, "nature/bark.vpat"},
    {"Texturize Bump Surface", {500, 600, 500, 600, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "surface/stucco.vpat"},
    {"Texturize Bump Other", {500, 600, 500, 600, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "other/zigzag.vpat"},
    {"Texturize Bump Utility",
     {500, 600, 500, 600, 0, 0},
     0,
     0,
     {},
     {40, 90, 200},
     1,
     "utility/crosshatch.vpat"},
    {"Displacement Bump Material", {300, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "material/leather.vpat"},
    {"Displacement Bump Nature", {300, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "nature/water.vpat"},
    {"Displacement Bump Surface", {300, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "surface/concrete.vpat"},
    {"Displacement Bump Other", {300, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "other/checkers.vpat"},
    {"Displacement Bump Utility", {300, 0, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "utility/grain.vpat"},
};

}  // namespace

// The rows and their path strings live as long as the program. The filter command relies on this:
// it copies the path pointer, not the text, into its own arguments, where a --path option may then
// replace it.
std::span<const EffectDefaults> catalog_tiled_patterns() {
    return kRows;
}
