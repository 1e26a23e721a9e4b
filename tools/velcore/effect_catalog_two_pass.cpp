/*
 * Supplies the starting settings for a family of distortions, tilings and turns.
 */
#include "effect_catalog.h"

namespace {

// "Scratch" and "Glass" repeat the default flags and colour to reach the next field, the seed, and
// set it to 3. Rows ending in {1} turn on the first flag.
const EffectDefaults kRows[] = {
    {"Twirl", {750, 0, 0, 0, 0, 0}},
    {"Sine Distortion", {30, 30, 100, 100, 0, 0}, 0, 0, {1}},
    {"Kaleidoscope", {500, 500, 200, 0, 0, 0}},
    {"Scratch", {300, 200, 10, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 3},
    {"Waves", {300, 30, 0, 0, 0, 0}, 0, 0, {1}},
    {"Divider", {30, 30, 0, 0, 0, 0}},
    {"Carpet", {100, 100, 0, 0, 0, 0}},
    {"Glass", {200, 400, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 3},
    {"Voxel", {60, 0, 0, 0, 0, 0}},
    {"Zoom", {150, 500, 500, 0, 0, 0}, 0, 0, {1}},
    {"Rotate", {560, 100, 0, 0, 0, 0}},
    {"Tilt", {550, 500, 0, 0, 0, 0}},
    {"Seamless", {100, 0, 0, 0, 0, 0}},
};

}  // namespace

std::span<const EffectDefaults> catalog_two_pass() {
    return kRows;
}
