/*
 * Supplies the starting settings for effects that bend, shift or scatter the picture.
 */
#include "effect_catalog.h"

namespace {

// Just "Wow" has a value after its sliders, setting st1 to 1; the other rows keep both styles and
// all flags at 0.
const EffectDefaults kRows[] = {
    {"Elliptical", {900, 900, 0, 0, 0, 0}}, {"Lens", {400, 0, 0, 0, 0, 0}},
    {"Marble", {300, 200, 200, 0, 0, 0}},   {"Offset", {700, 600, 0, 0, 0, 0}},
    {"Pinch", {500, 800, 500, 500, 0, 0}},  {"Ripple", {500, 100, 60, 500, 500, 0}},
    {"Spin", {500, 800, 500, 500, 0, 0}},   {"Spin Wave", {600, 700, 30, 500, 500, 0}},
    {"Wave", {400, 200, 0, 0, 0, 0}},       {"Wow", {600, 0, 0, 0, 0, 0}, 1},
    {"Zig Zag", {400, 200, 0, 0, 0, 0}},    {"Frosted Glass", {100, 0, 0, 0, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_transforms() {
    return kRows;
}
