// Recipes: fixed chains of the steps.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> recipe_effects() {
    return {};
}

}  // namespace vel
