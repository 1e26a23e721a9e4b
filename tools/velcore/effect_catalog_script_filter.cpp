#include "effect_catalog.h"

namespace {

// The script is one of the examples, named from the source tree's top.
const EffectDefaults kRows[] = {
    {"Lua Filter", {300, 400, 0, 0, 0, 0}, 0, 0, {}, {40, 90, 200}, 1, "examples/lua/hsv_shift.lua"},
};

}  // namespace

std::span<const EffectDefaults> catalog_script_filter() {
    return kRows;
}
