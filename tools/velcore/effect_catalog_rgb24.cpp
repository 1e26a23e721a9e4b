/*
 * Supplies the starting settings for a mixed family of paint, tone, sharpening and texture
 * effects.
 */
#include "effect_catalog.h"

namespace {

// The number after the sliders is st1, set to 1 for "Stipple" and "Crackle". The 0 that follows in
// "Stipple" is st2, equal to its default, so both rows print "--st1 1 --st2 0" in the listing.
const EffectDefaults kRows[] = {
    {"Oil Paint", {300, 200, 0, 0, 0, 0}},       {"Stipple", {700, 0, 0, 0, 0, 0}, 1, 0},
    {"Histogram Stretch", {10, 10, 0, 0, 0, 0}}, {"Negative", {0, 0, 0, 0, 0, 0}},
    {"Posterize", {0, 0, 0, 0, 0, 0}},           {"Solarize", {0, 0, 0, 0, 0, 0}},
    {"Watercolor Tint", {800, 0, 0, 0, 0, 0}},   {"Dust and Scratches", {30, 500, 1000, 0, 0, 0}},
    {"Halftone", {120, 0, 0, 0, 0, 0}},          {"Color Noise", {300, 0, 0, 0, 0, 0}},
    {"Sharpen", {800, 0, 0, 0, 0, 0}},           {"Sharpen More", {30, 800, 0, 0, 0, 0}},
    {"Unsharp Mask", {50, 800, 300, 0, 0, 0}},   {"Bevel", {100, 900, 900, 100, 100, 300}},
    {"Crackle", {700, 0, 0, 0, 0, 0}, 1},        {"Gausy", {400, 500, 700, 0, 0, 0}},
    {"Scribble", {800, 0, 0, 0, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_rgb24() {
    return kRows;
}
