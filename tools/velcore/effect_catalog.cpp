/*
 * Joins the family tables into one catalogue, which the listing and the lookup by name both walk
 * in the same order.
 */
#include "effect_catalog.h"

#include <cstring>

std::span<const CatalogFamily> effect_catalog() {
    // Static, because the returned span points into this array.
    static constexpr CatalogFamily kFamilies[] = {
        catalog_engine_filters, catalog_adjustments, catalog_blurs,          catalog_rgb24,
        catalog_grey_plane,     catalog_transforms,  catalog_warps,          catalog_script_colour,
        catalog_generators,     catalog_two_pass,    catalog_tiled_patterns, catalog_recipes,
        catalog_script_filter,
    };
    return kFamilies;
}

// The first match wins, so a name repeated in a later family would be unreachable here. The
// pointer leads into a static table and stays valid.
const EffectDefaults* find_effect_defaults(const char* name) {
    for (CatalogFamily family : effect_catalog())
        for (const EffectDefaults& e : family())
            if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}
