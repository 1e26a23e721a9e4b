// Source to destination; on success store D.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> blur_effects() {
    return {};
}

}  // namespace vel
