/*
 * Supplies the starting settings for the drawing, glow, outline and shadow looks.
 */
#include "effect_catalog.h"

namespace {

// Names must stay distinct across families: "Edge3" and "Emboss3" are found apart from "Edge2" and
// "Emboss2" because the whole string is compared. In "Pointillism" the first four sliders leave
// the middle, the last two stay at 500.
const EffectDefaults kRows[] = {
    {"Charcoal", {300, 300, 500, 500, 500, 500}},       {"Color Pencil", {300, 600, 500, 500, 500, 500}},
    {"Color Pencil 2", {300, 500, 500, 500, 500, 500}}, {"Crayon", {300, 600, 400, 500, 500, 500}},
    {"Pointillism", {300, 600, 400, 100, 500, 500}},    {"Contrast Mask", {300, 500, 500, 500, 500, 500}},
    {"Photo Pop", {300, 60, 500, 500, 500, 500}},       {"Photo Detailer", {300, 300, 60, 300, 500, 500}},
    {"Glow", {300, 500, 500, 500, 500, 500}},           {"Radiant", {100, 400, 500, 500, 500, 500}},
    {"Edge3", {300, 300, 500, 500, 500, 500}},          {"Emboss3", {300, 400, 500, 500, 500, 500}},
    {"Outliner 1", {300, 500, 500, 500, 500, 500}},     {"Outliner 2", {300, 60, 300, 500, 500, 500}},
    {"Drop Shadow", {80, 60, 125, 500, 500, 500}},      {"Watercolor and Ink", {300, 60, 300, 500, 500, 500}},
};

}  // namespace

std::span<const EffectDefaults> catalog_recipes() {
    return kRows;
}
