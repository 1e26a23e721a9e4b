/*
 * Contributes an empty family, which loops over the catalogue simply pass through.
 */
#include "effect_catalog.h"

std::span<const EffectDefaults> catalog_generators() {
    return {};
}
