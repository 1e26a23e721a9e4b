// Two-pass distortions that carry the alpha channel through the red channel.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> two_pass_effects() {
    return {};
}

}  // namespace vel
