// Named effects on the current layer: the host names an effect and passes
// sliders, styles, flags, a colour, a seed and a path; the dispatcher maps them
// onto the engine's own filters and stores the result into the current layer.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Everything one run of a named effect receives, with the derived values the
// effect recipes share.
struct EffectArgs {
    const char* name = nullptr;
    int32_t seed = 0;
    int32_t slider[6] = {};  // raw, nominally 0..1000
    int32_t style1 = 0, style2 = 0;
    int32_t flag[6] = {};  // only the low byte counts
    int32_t r = 0, g = 0, b = 0;
    const char* path = nullptr;

    float p[6] = {};       // slider x 0.1, held in single precision
    int32_t w = 0, h = 0;  // canvas size
    int32_t color = 0;     // R + G*256 + B*65536
};

// Runs the effect called `args.name` (exact match); 0 when a processing buffer
// is absent, else a value of no meaning. Unknown names run nothing.
int32_t run_named_effect(Engine& e, EffectArgs& args);

}  // namespace vel
