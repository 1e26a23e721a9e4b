/*
 * Supplies the starting settings for the colorize, edge, relief and extreme-value effects.
 */
#include "effect_catalog.h"

namespace {

// "Maximum" and "Minimum" are separate entries from "Maximum2" and "Minimum2" among the blurs.
const EffectDefaults kRows[] = {
    {"Colorize", {600, 700, 500, 0, 0, 0}}, {"Edge", {100, 800, 200, 0, 0, 0}},
    {"Bump", {200, 600, 500, 0, 0, 0}},     {"Emboss2", {500, 375, 250, 300, 0, 0}},
    {"Maximum", {300, 0, 0, 0, 0, 0}},      {"Minimum", {300, 0, 0, 0, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_script_colour() {
    return kRows;
}
