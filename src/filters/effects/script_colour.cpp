// Numbered script effects on the colour picture, swapped to B, G, R, A around
// the run: refresh; numbered effect on S, swapped; on success store S.
#include "core/arith.h"
#include "filters/effects/effect_registry.h"

namespace vel {
namespace {

// The shared recipe around one numbered run on S.
void on_colour(EffectRun& fx, int32_t number, std::initializer_list<NumberedValue> values) {
    fx.refresh();
    if (fx.numbered(fx.S, fx.w, fx.h, number, values, true)) fx.store(fx.S);
}

void colorize(EffectRun& fx) {
    on_colour(
        fx, 28,
        {{3, trunc_i32(fx.p(1) * 2.55)}, {4, trunc_i32(fx.p(2) * 2.55)}, {5, trunc_i32(fx.p(3) * 2.55)}});
}

void edge(EffectRun& fx) {
    on_colour(fx, 19, {{3, trunc_i32(fx.p(1) * 2.55)}, {4, trunc_i32(fx.p(2))}, {5, trunc_i32(fx.p(3))}});
}

void bump(EffectRun& fx) {
    on_colour(fx, 27,
              {{3, trunc_i32(fx.p(1) * 2.55 + 1)},
               {4, trunc_i32(fx.p(2) * 0.5 + 1)},
               {5, trunc_i32(fx.p(3) * 0.5 - 25)}});
}

void emboss2(EffectRun& fx) {
    on_colour(fx, 23,
              {{3, trunc_i32(fx.p(1) * 2.55 + 1)},
               {4, trunc_i32(fx.p(2) * 3.6)},
               {5, trunc_i32(fx.p(3) * 1.8)},
               {7, trunc_i32(fx.p(4))}});
}

void maximum(EffectRun& fx) {
    on_colour(fx, 25, {{3, trunc_i32(fx.p(1) * 0.25 + 1)}});
}

// Premultiplied, so clear areas spread as dark ones do: refresh; premultiply
// S; numbered effect, swapped; on success unpremultiply S and store S.
void minimum(EffectRun& fx) {
    fx.refresh();
    fx.premultiply(fx.S);
    if (fx.numbered(fx.S, fx.w, fx.h, 26, {{3, trunc_i32(fx.p(1) * 0.25 + 1)}}, true)) {
        fx.unpremultiply(fx.S);
        fx.store(fx.S);
    }
}

const EffectRow kRows[] = {
    {"Colorize", colorize}, {"Edge", edge},       {"Bump", bump},
    {"Emboss2", emboss2},   {"Maximum", maximum}, {"Minimum", minimum},
};

}  // namespace

std::span<const EffectRow> script_colour_effects() {
    return kRows;
}

}  // namespace vel
