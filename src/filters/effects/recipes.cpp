// Recipes: fixed chains of the steps, the engine's filters and a few kernels.
#include "filters/effects/effect_registry.h"
#include "filters/effects_adjust.h"
#include "platform/imaging/adjust.h"
#include "platform/imaging/artistic.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/grain.h"
#include "platform/imaging/kernels.h"
#include "platform/imaging/shadow.h"

namespace vel {
namespace {

using namespace imaging;

int32_t t(double v) {
    return static_cast<int32_t>(v);
}

// The grey, inverted picture in D that most recipes start from:
// run Grayscale(0); run Invert(1).
void inverted_grey(EffectRun& fx) {
    fx.run(filter_grayscale);
    fx.run(filter_invert, {.from = 1});
}

// ... run Value Blur(1; a1, a2); weigh D; merge D, mode.
void smear_and_merge(EffectRun& fx, int32_t a1, int32_t a2, MergeMode mode) {
    fx.run(filter_value_blur, {.from = 1, .a = {a1, a2}});
    fx.weigh(fx.D);
    fx.merge(fx.D, mode);
}

void charcoal(EffectRun& fx) {
    fx.refresh();
    fx.run(filter_grayscale);
    fx.store(fx.D);
    fx.refresh();
    fx.run(filter_invert);
    smear_and_merge(fx, fx.s(1), fx.s(2), kDodge);
}

// Saturation factor q of the pencil recipes: -2..3, 1 at p2 = 50.
double pencil_saturation(float p2) {
    return p2 > 50 ? (p2 - 50) * 0.02 * 2 + 1 : p2 * 0.02 * 3 - 2;
}

// refresh; run Bas Relief(0; a1 = 300; st1); store D; refresh; run Hyper
// Contrast(0; a1 = s1); store D; refresh (twice for the crayon); saturation
// of S, on success store S.
void pencil(EffectRun& fx, bool crayon) {
    fx.refresh();
    fx.run(filter_bas_relief, {.a = {300}, .style1 = fx.a.style1});
    fx.store(fx.D);
    fx.refresh();
    fx.run(filter_hyper_contrast, {.a = {fx.s(1)}});
    fx.store(fx.D);
    fx.refresh();
    if (crayon) fx.refresh();
    if (modify_saturation(fx.S, fx.w, fx.h, 4, fx.stride, pencil_saturation(fx.p(2)))) fx.store(fx.S);
}

void color_pencil(EffectRun& fx) {
    pencil(fx, false);
}

void crayon(EffectRun& fx) {
    pencil(fx, true);
    fx.run(filter_value_blur, {.a = {fx.s(3), fx.s(3)}});
    fx.store(fx.D);
}

void pointillism(EffectRun& fx) {
    crayon(fx);
    fx.refresh();
    if (add_gaussian_noise(fx.S, fx.w, fx.h, 4, fx.stride, t(fx.p(4) * 200), 0, 0, fx.f(1), 7))
        fx.store(fx.S);
}

// refresh; run Grayscale(0); run Invert(1); numbered effect 23 (emboss) on S,
// swapped, on success store S; weigh D; merge D, Dodge.
void embossed_pencil(EffectRun& fx, int32_t azimuth, int32_t elevation) {
    fx.refresh();
    inverted_grey(fx);
    if (fx.numbered(fx.S, fx.w, fx.h, 23, {{3, t(fx.p(1) * 2.55 + 1)}, {4, azimuth}, {5, elevation}, {7, 0}},
                    true))
        fx.store(fx.S);
    fx.weigh(fx.D);
    fx.merge(fx.D, kDodge);
}

void color_pencil_2(EffectRun& fx) {
    embossed_pencil(fx, 180, 90);
}

void emboss3(EffectRun& fx) {
    embossed_pencil(fx, t(fx.p(2) * 3.6), 45);
}

// st1 != 0: the inverted grey, blurred into S, in Soft Light; st1 = 0: the
// contrast-mask kernel on S.
void contrast_mask_steps(EffectRun& fx, int32_t sharpen) {
    fx.refresh();
    if (fx.a.style1 != 0) {
        inverted_grey(fx);
        fx.premultiply(fx.D);
        imaging::gaussian_blur(fx.D, fx.w, fx.h, 4, fx.stride, fx.S, fx.stride, fx.p(1) * 0.4 + 0.6, 15);
        fx.unpremultiply(fx.S);
        fx.weigh(fx.S);
        fx.merge(fx.S, kSoftLight);
    } else if (imaging::contrast_mask(fx.S, fx.w, fx.h, 4, fx.stride, sharpen, fx.p(1) * (1.0 / 18) + 2, 0)) {
        fx.store(fx.S);
    }
}

void contrast_mask(EffectRun& fx) {
    contrast_mask_steps(fx, fx.f(1));
}

void photo_pop(EffectRun& fx) {
    fx.refresh();
    vel::photo_pop(fx.e, fx.s(1), fx.p(2), fx.f(1));
}

void photo_detailer(EffectRun& fx) {
    contrast_mask_steps(fx, 0);
    fx.refresh();
    vel::photo_pop(fx.e, fx.s(2), fx.p(3), 0);
    inverted_grey(fx);
    smear_and_merge(fx, 1000, 1000 - fx.s(4), kTexturize);
}

// A popped picture with scribbled ink pressed in: the inverted grey of the
// popped picture redrawn as scribbles, smeared and laid in as texture.
void watercolor_and_ink(EffectRun& fx) {
    fx.refresh();
    vel::photo_pop(fx.e, fx.s(1), fx.p(2), fx.f(1));
    inverted_grey(fx);
    const std::size_t n = static_cast<std::size_t>(fx.w) * static_cast<std::size_t>(fx.h);
    uint8_t* s24 = fx.S24();
    uint8_t* d24 = fx.D24();
    if (!s24 || !d24) return;
    rgba_to_rgb(fx.D, fx.w, fx.h, fx.stride, s24, fx.w * 3);
    scribble(s24, fx.w, fx.h, d24, 0, fx.f(2), 100);
    rgb_into_rgba(d24, fx.D, n);
    smear_and_merge(fx, 1000, 1000 - fx.s(3), kTexturize2);
}

void glow(EffectRun& fx) {
    fx.refresh();
    fx.run(filter_invert);
    smear_and_merge(fx, 1000 - fx.s(1), 1000, kSubtract);
}

void radiant(EffectRun& fx) {
    fx.refresh();
    fx.premultiply(fx.S);
    imaging::gaussian_blur(fx.S, fx.w, fx.h, 4, fx.stride, fx.D, fx.stride, fx.p(1) * 0.4 + 0.6, 15);
    fx.unpremultiply(fx.D);
    fx.weigh(fx.D);
    fx.merge(fx.D, kOverlay, t(fx.p(2) * 2.5));
}

void edge3(EffectRun& fx) {
    fx.refresh();
    fx.run(filter_grayscale);
    fx.store(fx.D);
    fx.refresh();
    fx.run(filter_invert);
    smear_and_merge(fx, 1000 - fx.s(1), 1000 - fx.s(2), kDodge);
}

void outliner_1(EffectRun& fx) {
    fx.refresh();
    inverted_grey(fx);
    smear_and_merge(fx, 1000, 1000 - fx.s(1), kTexturize);
}

void outliner_2(EffectRun& fx) {
    fx.refresh();
    vel::photo_pop(fx.e, fx.s(1), fx.p(2), fx.f(1));
    inverted_grey(fx);
    smear_and_merge(fx, 1000, 1000 - fx.s(3), kTexturize);
}

// On S as it stands. The shadow picture is laid over D clipped to its own
// size, so a picture smaller than the canvas is never read past its end.
void drop_shadow(EffectRun& fx) {
    uint8_t* img = nullptr;
    int32_t iw = 0, ih = 0;
    if (!imaging::drop_shadow(fx.S, fx.w, fx.h, 4, &img, &iw, &ih, t(fx.p(1)), t(fx.p(2)), 0, 0,
                              t(fx.p(3) * 3.59), 1))
        return;
    if (img) {
        if (iw > 0 && ih > 0)
            overlay(img, iw < fx.w ? iw : fx.w, ih < fx.h ? ih : fx.h, iw * 4, fx.D, fx.w, fx.h, fx.stride, 0,
                    0, 4);
        release_image(img);
    }
    fx.store(fx.D);
}

constexpr EffectRow kRows[] = {
    {"Charcoal", charcoal},
    {"Color Pencil", color_pencil},
    {"Color Pencil 2", color_pencil_2},
    {"Crayon", crayon},
    {"Pointillism", pointillism},
    {"Contrast Mask", contrast_mask},
    {"Photo Pop", photo_pop},
    {"Photo Detailer", photo_detailer},
    {"Watercolor and Ink", watercolor_and_ink},
    {"Glow", glow},
    {"Radiant", radiant},
    {"Edge3", edge3},
    {"Emboss3", emboss3},
    {"Outliner 1", outliner_1},
    {"Outliner 2", outliner_2},
    {"Drop Shadow", drop_shadow},
};

}  // namespace

std::span<const EffectRow> recipe_effects() {
    return kRows;
}

}  // namespace vel
