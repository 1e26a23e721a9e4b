// The registry of named effects: one file per family, each exporting its rows
// of {name, run}. The dispatcher joins the families once and runs the row
// whose name matches exactly.
#pragma once

#include <cstddef>
#include <span>

#include "core/engine.h"
#include "core/row_bands.h"
#include "filters/effect_steps.h"

namespace vel {

struct EffectRow {
    const char* name;
    void (*run)(EffectRun&);
};

// Runs kernel(rows, height) over bands of the fx.h rows of `px`, `stride`
// bytes apart, across the threads the host allows: for kernels whose every
// pixel depends on that pixel alone, so the bands give the bytes of one
// call. True when every band's call succeeded.
template <class Kernel>
bool in_row_bands(const EffectRun& fx, uint8_t* px, int32_t stride, const Kernel& kernel) {
    return all_row_bands(fx.e.core.thread_count, fx.h, 16, [&](int64_t first, int64_t last) {
        return kernel(px + static_cast<std::ptrdiff_t>(first) * stride, static_cast<int32_t>(last - first));
    });
}

// The families, one per file of this folder.
std::span<const EffectRow> engine_filter_effects();  // the engine's own filters
std::span<const EffectRow> adjustment_effects();     // one kernel on the source buffer
std::span<const EffectRow> blur_effects();           // source to destination
std::span<const EffectRow> rgb24_effects();          // colour-only effects on the RGB24 pair
std::span<const EffectRow> grey_plane_effects();     // through a grey plane
std::span<const EffectRow> transform_effects();      // inverse-mapped transforms
std::span<const EffectRow> warp_effects();           // quadrilateral warps
std::span<const EffectRow> script_colour_effects();  // numbered effects on the colour picture
std::span<const EffectRow> generator_effects();      // numbered effects drawing over the picture
std::span<const EffectRow> two_pass_effects();       // distortions carrying alpha along
std::span<const EffectRow> tiled_pattern_effects();  // patterns, backgrounds, textures
std::span<const EffectRow> recipe_effects();         // chains of the steps
std::span<const EffectRow> script_filter_effects();  // the user's script

// Every family in the order the dispatcher searches them.
using EffectFamily = std::span<const EffectRow> (*)();
std::span<const EffectFamily> effect_families();

// The row called `name` (exact, byte for byte), or null.
const EffectRow* find_effect(const char* name);

}  // namespace vel
