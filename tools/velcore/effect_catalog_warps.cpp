/*
 * Supplies the starting settings for the perspective, stretch, pivot and skew effects.
 */
#include "effect_catalog.h"

namespace {

// Around the middle of 500, "Skew" sets its second slider 100 below and its fourth 100 above.
const EffectDefaults kRows[] = {
    {"Perspective", {500, 300, 500, 700, 0, 0}},
    {"Warp", {400, 600, 400, 600, 0, 0}},
    {"Stretch", {400, 600, 0, 0, 0, 0}},
    {"Vertical Pivot", {400, 100, 600, 900, 0, 0}},
    {"Horizontal Pivot", {400, 100, 600, 900, 0, 0}},
    {"Skew", {500, 400, 500, 600, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_warps() {
    return kRows;
}
