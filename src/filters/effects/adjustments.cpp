// One kernel on the source buffer after a refresh; on success store S.
#include "filters/effects/effect_registry.h"

namespace vel {

std::span<const EffectRow> adjustment_effects() {
    return {};
}

}  // namespace vel
