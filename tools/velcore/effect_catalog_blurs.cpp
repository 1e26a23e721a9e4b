/*
 * Supplies the starting settings for the blur, mean and rank filters.
 */
#include "effect_catalog.h"

namespace {

// These rows set just the name and sliders, so styles and flags stay 0. Sliders end at 1000, which
// "Blur" uses for its first, while 500 is the middle.
const EffectDefaults kRows[] = {
    {"Blur", {1000, 500, 500, 500, 500, 500}},           {"Blur More", {150, 1000, 500, 500, 500, 500}},
    {"Gaussian Blur", {80, 500, 500, 500, 500, 500}},    {"Motion Blur", {550, 600, 200, 500, 500, 500}},
    {"Radial Blur", {400, 300, 500, 500, 500, 500}},     {"Zoom Blur", {500, 300, 500, 500, 500, 500}},
    {"Arithmetic Mean", {150, 500, 500, 500, 500, 500}}, {"Midpoint", {150, 500, 500, 500, 500, 500}},
    {"Geometric Mean", {150, 500, 500, 500, 500, 500}},  {"Harmonic Mean", {150, 500, 500, 500, 500, 500}},
    {"Maximum2", {100, 500, 500, 500, 500, 500}},        {"Minimum2", {100, 500, 500, 500, 500, 500}},
    {"Median", {150, 500, 500, 500, 500, 500}},
};

}  // namespace

std::span<const EffectDefaults> catalog_blurs() {
    return kRows;
}
