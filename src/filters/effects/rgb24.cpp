// Colour-only effects on the RGB24 pair: S24 holds the layer's colours, the store keeps its alpha.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> rgb24_effects() {
    return {};
}

}  // namespace vel
