// The engine's own filters as effects, every slider, style and flag passed
// through.
#include "filters/effects/effect_registry.h"

namespace vel {
namespace {

FilterCall all_values(const EffectArgs& a) {
    FilterCall call;
    for (int i = 0; i < 6; ++i) {
        call.a[i] = a.slider[i];
        call.flag[i] = a.flag[i];
    }
    call.style1 = a.style1;
    call.style2 = a.style2;
    return call;
}

// refresh; run name(0; s1..s6; st1, st2; f1..f6); store D.
template <FilterFn F>
void plain(EffectRun& fx) {
    fx.refresh();
    fx.run(F, all_values(fx.a));
    fx.store(fx.D);
}

// The blurs work on premultiplied colour so that transparent pixels lend no
// colour to their neighbours: refresh; premultiply S; run; unpremultiply D;
// store D.
template <FilterFn F>
void premultiplied(EffectRun& fx) {
    fx.refresh();
    fx.premultiply(fx.S);
    fx.run(F, all_values(fx.a));
    fx.unpremultiply(fx.D);
    fx.store(fx.D);
}

constexpr EffectRow kRows[] = {
    {"Anti Alias", premultiplied<filter_anti_alias>},
    {"Adaptive Blur", premultiplied<filter_adaptive_blur>},
    {"Detail Blur", premultiplied<filter_detail_blur>},
    {"Value Blur", premultiplied<filter_value_blur>},
    {"Hyper Contrast", plain<filter_hyper_contrast>},
    {"Adjust Lab", plain<filter_adjust_lab>},
    {"Basic Threshold", plain<filter_basic_threshold>},
    {"Line Art Cleaner", plain<filter_line_art_cleaner>},
    {"Bas Relief", plain<filter_bas_relief>},
    {"Vignette", plain<filter_vignette>},
};

}  // namespace

std::span<const EffectRow> engine_filter_effects() {
    return kRows;
}

}  // namespace vel
