/*
 * Holds the table that pairs merge-mode names with their codes, and the linear search that turns a
 * name into the code stored in a layer slot.
 */
#include "layers/merge_modes.h"

#include <cstring>

namespace vel {

// Position and code agree only up to Texturize3 (19). Code 20 has no entry, so Alpha Filter sits
// at index 20 with code 21; look entries up by their code field, not by index.
const MergeModeName kMergeModeNames[40] = {
    {"Normal", 0},
    {"Multiply", 1},
    {"Screen", 2},
    {"Darken", 3},
    {"Lighten", 4},
    {"Difference", 5},
    {"Negation", 6},
    {"Exclusion", 7},
    {"Overlay", 8},
    {"Hard Light", 9},
    {"Soft Light", 10},
    {"Dodge", 11},
    {"Burn", 12},
    {"Reflect", 13},
    {"Glow", 14},
    {"Add", 15},
    {"Subtract", 16},
    {"Texturize", 17},
    {"Texturize2", 18},
    {"Texturize3", 19},
    {"Alpha Filter", 21},
    {"Alpha Black Outline", 22},
    {"Alpha Outline Tint 1", 23},
    {"Alpha Outline Tint 2", 24},
    {"Alpha Invert", 25},
    {"Alpha Shader", 26},
    {"Alpha Shader Color", 27},
    {"Alpha Shader Texture2", 28},
    {"Alpha Highlight Texture2", 29},
    {"Alpha Smooth", 30},
    {"Alpha Smooth Lum", 31},
    {"Alpha Smooth Lum2", 32},
    {"Alpha Smooth Lum3", 33},
    {"Alpha Smooth Lum4", 34},
    {"Alpha Smooth Lum5", 35},
    {"Alpha Overlay Outline", 36},
    {"Alpha Highlight", 37},
    {"Layer Mask", 38},
    {"Luminance Alpha", 39},
    {"Luminance Alpha Invert", 40},
};

int32_t merge_mode_code(const char* name) {
    // strcmp needs a real string, so null is answered before the search.
    if (!name) return kNormal;
    for (const auto& entry : kMergeModeNames)
        if (std::strcmp(entry.name, name) == 0) return entry.code;
    // A caller cannot tell an unknown name from "Normal", as both give 0.
    return kNormal;
}

}  // namespace vel
