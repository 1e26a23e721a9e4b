// Numbered script effects that draw over the picture.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> generator_effects() {
    return {};
}

}  // namespace vel
