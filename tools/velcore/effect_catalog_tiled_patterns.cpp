#include "effect_catalog.h"

std::span<const EffectDefaults> catalog_tiled_patterns() {
    return {};
}
