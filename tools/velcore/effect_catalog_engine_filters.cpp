/*
 * Supplies the starting settings for the family that comes first in the catalogue.
 */
#include "effect_catalog.h"

namespace {

// The lone 1 after the "Bas Relief" sliders is st1; "Vignette" passes two zero styles to reach its
// flags and turns on the first two.
const EffectDefaults kRows[] = {
    {"Anti Alias", {600, 400, 700, 300, 600, 500}},  {"Adaptive Blur", {600, 400, 700, 300, 600, 500}},
    {"Detail Blur", {600, 400, 700, 300, 600, 500}}, {"Value Blur", {600, 400, 0, 0, 0, 0}},
    {"Hyper Contrast", {300, 0, 0, 0, 0, 0}},        {"Adjust Lab", {600, 350, 550, 0, 0, 0}},
    {"Basic Threshold", {450, 0, 0, 0, 0, 0}},       {"Line Art Cleaner", {500, 300, 0, 0, 0, 0}},
    {"Bas Relief", {500, 0, 0, 0, 0, 0}, 1},         {"Vignette", {500, 600, 300, 0, 0, 0}, 0, 0, {1, 1}},
};

}  // namespace

std::span<const EffectDefaults> catalog_engine_filters() {
    return kRows;
}
