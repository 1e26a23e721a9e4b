// Numbered script effects on the colour picture, swapped to B, G, R, A around the run.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> script_colour_effects() {
    return {};
}

}  // namespace vel
