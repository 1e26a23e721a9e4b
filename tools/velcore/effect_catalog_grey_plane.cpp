/*
 * Supplies the starting settings for the grey conversion, relief, edge and noise effects.
 */
#include "effect_catalog.h"

namespace {

// "Grayscale" has all sliders at 0, the low end and not the middle.
const EffectDefaults kRows[] = {
    {"Grayscale", {0, 0, 0, 0, 0, 0}},        {"Emboss", {350, 300, 600, 0, 0, 0}},
    {"Edge2", {300, 500, 500, 0, 0, 0}},      {"Fingerprint", {200, 200, 0, 0, 0, 0}},
    {"Hugo Noise", {500, 500, 500, 0, 0, 0}}, {"Perlin Noise", {500, 0, 0, 0, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_grey_plane() {
    return kRows;
}
