/*
 * Supplies the starting settings for the adjustment, flip and noise effects as a constant table,
 * handed to the catalogue as a span.
 */
#include "effect_catalog.h"

namespace {

// Fields a row leaves out take the defaults of EffectDefaults. "Adjust Color Balance" gives both
// styles as 0 and turns the first two flags on, while its colour stays 40, 90, 200 and its seed 1.
// The names are lookup keys compared exactly, including case and spaces.
const EffectDefaults kRows[] = {
    {"Brightness and Contrast", {560, 650, 500, 500, 500, 500}},
    {"Brightness Histogram Equalize", {0, 1000, 500, 500, 500, 500}},
    {"Brightness Histogram Stretch", {10, 10, 500, 500, 500, 500}},
    {"Brightness Histogram Stretch HSL", {10, 10, 500, 500, 500, 500}},
    {"Gamma", {700, 500, 500, 500, 500, 500}},
    {"Histogram Equalize", {0, 1000, 500, 500, 500, 500}},
    {"Adjust Color Balance", {700, 450, 300, 500, 500, 500}, 0, 0, {1, 1, 0}},
    {"Adjust HSL", {650, 600, 500, 500, 500, 500}},
    {"Adjust HSV", {350, 600, 550, 500, 500, 500}},
    {"Duotone", {900, 500, 200, 500, 500, 500}},
    {"Hyper Saturation", {650, 500, 500, 500, 500, 500}},
    {"Threshold", {400, 1000, 500, 500, 500, 500}},
    {"Tint", {620, 500, 500, 500, 500, 500}},
    {"Horizontal Flip", {500, 500, 500, 500, 500, 500}},
    {"Vertical Flip", {500, 500, 500, 500, 500, 500}},
    {"Despeckle", {500, 500, 500, 500, 500, 500}},
    {"Add Gaussian Noise", {100, 500, 500, 500, 500, 500}},
    {"Add Negative Exponential Noise", {100, 500, 500, 500, 500, 500}},
    {"Add Rayleigh Noise", {100, 500, 500, 500, 500, 500}},
    {"Add Uniform Noise", {150, 500, 500, 500, 500, 500}, 0, 0, {1}},
    {"Deinterlace", {500, 500, 500, 500, 500, 500}},
    {"Mosaic", {160, 500, 500, 500, 500, 500}},
};

}  // namespace

// The span takes its length from the array, so an added row reaches the listing and the lookup
// with no count to update.
std::span<const EffectDefaults> catalog_adjustments() {
    return kRows;
}
