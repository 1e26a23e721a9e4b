#include "effect_catalog.h"

namespace {

// The script is one of the examples; like every catalogue path it is named
// from the pattern library folder (data/patterns), two levels below the top.
const EffectDefaults kRows[] = {
    {"Lua Filter", {300, 400, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "../../examples/lua/hsv_shift.lua"},
};

}  // namespace

std::span<const EffectDefaults> catalog_script_filter() {
    return kRows;
}
