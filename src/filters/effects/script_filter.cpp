// The user's script filter.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> script_filter_effects() {
    return {};
}

}  // namespace vel
