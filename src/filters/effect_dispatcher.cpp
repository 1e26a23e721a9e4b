#include "filters/effect_dispatcher.h"

#include <cstring>

#include "core/engine.h"
#include "filters/builtin_filters.h"
#include "filters/processing_buffers.h"
#include "paint/alpha_utilities.h"
#include "platform/imaging/kernels.h"

namespace vel {
namespace {

using EffectFn = void (*)(Engine&, const EffectArgs&);

void run_builtin(Engine& e, const EffectArgs& a) {
    RunBuiltinFilter(e, a.name, 0, a.slider[0], a.slider[1], a.slider[2], a.slider[3], a.slider[4],
                     a.slider[5], a.style1, a.style2, a.flag[0], a.flag[1], a.flag[2], a.flag[3], a.flag[4],
                     a.flag[5]);
}

// refresh; run; store D.
void engine_filter(Engine& e, const EffectArgs& a) {
    update_src_buffer32(e);
    run_builtin(e, a);
    store_rgba32_masked(e, e.ipl.IPLDstBuffer32.data());
}

// The blurs work on premultiplied colour so that transparent pixels lend no
// colour to their neighbours: refresh; premultiply S; run; unpremultiply D;
// store D.
void engine_filter_premultiplied(Engine& e, const EffectArgs& a) {
    update_src_buffer32(e);
    premultiply_rgba32(e.ipl.IPLSrcBuffer32.data(), a.w, a.h);
    run_builtin(e, a);
    unpremultiply_rgba32(e.ipl.IPLDstBuffer32.data(), a.w, a.h, true);
    store_rgba32_masked(e, e.ipl.IPLDstBuffer32.data());
}

// The source as it stands, turned grey: grey8(S) -> g; grey3(g) -> D24;
// store D24 (colours only, through the mask).
void grayscale(Engine& e, const EffectArgs& a) {
    HeapBuffer<uint8_t> grey;
    grey.allocate_or_throw(static_cast<std::size_t>(a.w) * static_cast<std::size_t>(a.h));
    if (!imaging::to_grayscale8(e.ipl.IPLSrcBuffer32.data(), a.w, a.h, a.w * 4, 4, grey.data(), a.w)) return;
    alloc_dst_buffer24(e);
    const uint8_t* planes[3] = {grey.data(), grey.data(), grey.data()};
    if (!imaging::combine_channels(planes, a.w, a.h, e.ipl.IPLDstBuffer24.data(), a.w * 3, 3)) return;
    store_rgb24_masked(e, e.ipl.IPLDstBuffer24.data());
}

struct Effect {
    const char* name;
    EffectFn run;
};

const Effect kEffects[] = {
    {"Anti Alias", engine_filter_premultiplied},
    {"Adaptive Blur", engine_filter_premultiplied},
    {"Detail Blur", engine_filter_premultiplied},
    {"Value Blur", engine_filter_premultiplied},
    {"Hyper Contrast", engine_filter},
    {"Adjust Lab", engine_filter},
    {"Basic Threshold", engine_filter},
    {"Line Art Cleaner", engine_filter},
    {"Bas Relief", engine_filter},
    {"Vignette", engine_filter},
    {"Grayscale", grayscale},
};

}  // namespace

int32_t run_named_effect(Engine& e, EffectArgs& a) {
    for (int i = 0; i < 6; ++i) a.p[i] = static_cast<float>(a.slider[i] * 0.1);
    a.color = (a.r & 0xFF) + (a.g & 0xFF) * 256 + (a.b & 0xFF) * 65536;
    a.w = e.doc.W;
    a.h = e.doc.H;
    if (!have_rgba32_buffers(e)) return 0;
    if (a.name) {
        for (const Effect& effect : kEffects) {
            if (std::strcmp(effect.name, a.name) == 0) {
                effect.run(e, a);
                break;
            }
        }
    }
    // Scratch pairs never outlive a run.
    e.ipl.IPLSrcBuffer24.release();
    e.ipl.IPLDstBuffer24.release();
    return 1;
}

}  // namespace vel
