// The families joined: a name is looked for in every family, in order.
#include <cstring>

#include "filters/effects/effect_registry.h"

namespace vel {

// Resolves an effect's name to its table row by calling each family's function in turn and
// scanning the rows it returns; matching is exact and case-sensitive.
std::span<const EffectFamily> effect_families() {
    static constexpr EffectFamily kFamilies[] = {
        engine_filter_effects, adjustment_effects, blur_effects,          rgb24_effects,
        grey_plane_effects,    transform_effects,  warp_effects,          script_colour_effects,
        generator_effects,     two_pass_effects,   tiled_pattern_effects, recipe_effects,
        script_filter_effects,
    };
    return kFamilies;
}

const EffectRow* find_effect(const char* name) {
    if (!name) return nullptr;
    for (EffectFamily family : effect_families())
        for (const EffectRow& row : family())
            if (std::strcmp(row.name, name) == 0) return &row;
    // An unknown name ends in the same null that a null name gets, so one test covers both.
    return nullptr;
}

}  // namespace vel
