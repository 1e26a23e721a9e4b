// Inverse-mapped transforms of the premultiplied source into the destination.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> transform_effects() {
    return {};
}

}  // namespace vel
