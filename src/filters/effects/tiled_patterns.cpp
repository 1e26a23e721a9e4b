// Tiled patterns, backgrounds and textures from pattern scripts.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> tiled_pattern_effects() {
    return {};
}

}  // namespace vel
