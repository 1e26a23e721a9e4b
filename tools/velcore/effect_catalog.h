// The effects this host offers, each with settings that show it well: what
// `velcore effects` lists, what `velcore filter` starts from and what the
// contact sheet renders. One file per family of effects
// (effect_catalog_<family>.cpp), joined in effect_catalog.cpp.
#pragma once

#include <cstdint>
#include <span>

struct EffectDefaults {
    const char* name;
    int32_t s[6];  // sliders, 0..1000 (500 is the middle)
    int32_t st1 = 0, st2 = 0;
    int32_t f[6] = {};
    int32_t rgb[3] = {40, 90, 200};
    int32_t seed = 1;
    // A pattern script the effect reads: a path relative to the pattern
    // library folder, or empty.
    const char* path = "";
};

std::span<const EffectDefaults> catalog_engine_filters();
std::span<const EffectDefaults> catalog_adjustments();
std::span<const EffectDefaults> catalog_blurs();
std::span<const EffectDefaults> catalog_rgb24();
std::span<const EffectDefaults> catalog_grey_plane();
std::span<const EffectDefaults> catalog_transforms();
std::span<const EffectDefaults> catalog_warps();
std::span<const EffectDefaults> catalog_script_colour();
std::span<const EffectDefaults> catalog_generators();
std::span<const EffectDefaults> catalog_two_pass();
std::span<const EffectDefaults> catalog_tiled_patterns();
std::span<const EffectDefaults> catalog_recipes();
std::span<const EffectDefaults> catalog_script_filter();

using CatalogFamily = std::span<const EffectDefaults> (*)();
// Every family, in the engine's order.
std::span<const CatalogFamily> effect_catalog();
// The entry called `name` (exact), or null.
const EffectDefaults* find_effect_defaults(const char* name);
