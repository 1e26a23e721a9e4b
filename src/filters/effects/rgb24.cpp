// Colour-only effects on the RGB24 pair: S24 holds the layer's colours, the
// store keeps its alpha. No refresh: S24 is filled from the layer itself.
#include <algorithm>
#include <cstring>

#include "filters/effects/effect_registry.h"
#include "platform/imaging/adjust.h"
#include "platform/imaging/artistic.h"

namespace vel {
namespace {

namespace im = imaging;

// Turns slider, style and flag values into arguments for an imaging kernel and writes the layer
// only when the kernel reports success. Kernels with a separate output read S24 and fill D24,
// which is then stored; the others change S24 in place and that same buffer is stored. Rows are
// packed at w * 3 bytes, and fractional results meant for integer arguments are cut toward zero.
inline int32_t t(double v) {
    return static_cast<int32_t>(v);
}

// The options word of "Oil Paint" and "Watercolor Tint": 1 when f1 = 1, plus 2 when f2 = 1.
int32_t two_flag_options(const EffectRun& fx) {
    // Only the value 1 sets a bit: f1 = 1 with f2 = 1 gives 3, while a flag of 2 counts as off.
    return (fx.f(1) == 1 ? 1 : 0) + (fx.f(2) == 1 ? 2 : 0);
}

void oil_paint(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    // p1 = 50 gives 0.5 * 10 + 2 = 7, and p1 = 0 still gives 2; p2 = 100 gives 255.
    if (im::oil_paint_rgb(fx.S24(), fx.w, fx.h, w3, fx.D24(), w3, t(fx.p(1) * 0.01 * 10 + 2),
                          t(fx.p(2) * 0.01 * 255), two_flag_options(fx)))
        fx.store24(fx.D24());
}

void stipple(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (im::stipple(fx.S24(), fx.w, fx.h, w3, fx.D24(), w3, t(fx.p(1)), fx.a.style1, fx.a.style2))
        fx.store24(fx.D24());
}

void histogram_stretch(EffectRun& fx) {
    if (im::histogram_stretch(fx.S24(), fx.w, fx.h, 3, fx.w * 3, fx.p(1), fx.p(2), 15)) fx.store24(fx.S24());
}

void negative(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    // The lambda must pass the band's own height h, not fx.h, or a band would run past its rows.
    // Inverting a pixel needs no neighbours, so cutting the picture into bands leaves no seams.
    if (in_row_bands(fx, fx.S24(), w3,
                     [&](uint8_t* rows, int32_t h) { return im::invert_image(rows, fx.w, h, 3, w3, 0); }))
        fx.store24(fx.S24());
}

void posterize(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (in_row_bands(fx, fx.S24(), w3,
                     [&](uint8_t* rows, int32_t h) { return im::posterize_rgb(rows, fx.w, h, w3, 0); }))
        fx.store24(fx.S24());
}

void solarize(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (in_row_bands(fx, fx.S24(), w3,
                     [&](uint8_t* rows, int32_t h) { return im::solarize_image(rows, fx.w, h, 3, w3, 0); }))
        fx.store24(fx.S24());
}

void watercolor_tint(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (im::watercolor_tint_rgb(fx.S24(), fx.w, fx.h, w3, fx.D24(), w3, fx.p(1) * 0.01, two_flag_options(fx)))
        fx.store24(fx.D24());
}

// r = t(p1) when above 1, else 2.
void dust_and_scratches(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    const int32_t r = t(fx.p(1)) > 1 ? t(fx.p(1)) : 2;
    // The p2 argument falls as the slider rises: 0 gives 255, 50 gives 127 (from 127.05), and 100
    // gives -0.9, which truncates to 0.
    if (im::dust_and_scratches(fx.S24(), fx.w, fx.h, fx.D24(), 3, w3, w3, r, t(255 - fx.p(2) * 2.559),
                               fx.p(3) * 0.01, 7))
        fx.store24(fx.D24());
}

void halftone(EffectRun& fx) {
    // p1 = 9 gives 4; below 2 the half truncates to 0 and is raised to 1.
    if (im::halftone(fx.S24(), fx.w, fx.h, 3, fx.w * 3, std::max(1, t(fx.p(1) * 0.5)), fx.f(1)))
        fx.store24(fx.S24());
}

void color_noise(EffectRun& fx) {
    if (im::generate_colored_noise(fx.S24(), fx.w, fx.h, fx.w * 3, static_cast<uint32_t>(fx.a.color),
                                   t(fx.p(1)), fx.a.style1))
        fx.store24(fx.S24());
}

void sharpen(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (im::sharpen_image(fx.S24(), fx.w, fx.h, 3, w3, fx.D24(), w3, t(fx.p(1)), 7)) fx.store24(fx.D24());
}

void sharpen_more(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (im::sharpen_more(fx.S24(), fx.w, fx.h, fx.D24(), 3, w3, w3, t(fx.p(1) * 0.1), fx.p(2) * 0.01, 7))
        fx.store24(fx.D24());
}

// n = max(1, t(p4 * 0.1)) passes, each followed by copying D24 into S24;
// then store D24. A pass that fails leaves D24 unwritten, so nothing is
// stored then.
void unsharp_mask(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    // p4 = 35 gives 3 passes, and p4 below 20 gives one.
    const int32_t passes = std::max(1, t(fx.p(4) * 0.1));
    uint8_t* s24 = fx.S24();
    uint8_t* d24 = fx.D24();
    for (int32_t i = 0; i < passes; ++i) {
        // A failure in a later pass also drops the passes that succeeded, so the layer keeps its
        // old colours.
        if (!im::unsharp_mask(s24, fx.w, fx.h, 3, w3, d24, w3, t(fx.p(1) * 2.55), fx.p(2) * 0.01,
                              fx.p(3) * 0.04 + 0.2, 7))
            return;
        // Makes the passes build on each other; without the copy each one would sharpen the same
        // unsharpened S24 again.
        std::memcpy(s24, d24, static_cast<std::size_t>(w3) * static_cast<std::size_t>(fx.h));
    }
    fx.store24(d24);
}

void bevel(EffectRun& fx) {
    // The factor 2.559 lets a slider at 100 reach 255: 255.9 truncates to 255.
    if (im::shade_bevel_edge(fx.S24(), fx.w, fx.h, fx.w * 3, t(fx.p(1)), 3, 0, t(fx.p(2) * 2.559),
                             t(fx.p(3) * 2.559), t(fx.p(4) * 2.559), t(fx.p(5) * 2.559), t(fx.p(6) * 5)))
        fx.store24(fx.S24());
}

void crackle(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (im::crackle_rgb(fx.S24(), fx.w, fx.h, w3, fx.D24(), w3, fx.a.style1, t(fx.p(1)), fx.f(1)))
        fx.store24(fx.D24());
}

void gausy(EffectRun& fx) {
    const int32_t w3 = fx.w * 3;
    if (im::gauzy_rgb(fx.S24(), fx.w, fx.h, w3, fx.D24(), w3, fx.p(1) * 0.01, fx.p(2) * 0.01, fx.p(3) * 0.01,
                      fx.a.style1))
        fx.store24(fx.D24());
}

void scribble(EffectRun& fx) {
    if (im::scribble(fx.S24(), fx.w, fx.h, fx.D24(), fx.a.style1, fx.f(1), t(fx.p(1)))) fx.store24(fx.D24());
}

// find_effect compares these names byte for byte, so changing a spelling here makes lookups of the
// old name fail.
constexpr EffectRow kRows[] = {
    {"Oil Paint", oil_paint},
    {"Stipple", stipple},
    {"Histogram Stretch", histogram_stretch},
    {"Negative", negative},
    {"Posterize", posterize},
    {"Solarize", solarize},
    {"Watercolor Tint", watercolor_tint},
    {"Dust and Scratches", dust_and_scratches},
    {"Halftone", halftone},
    {"Color Noise", color_noise},
    {"Sharpen", sharpen},
    {"Sharpen More", sharpen_more},
    {"Unsharp Mask", unsharp_mask},
    {"Bevel", bevel},
    {"Crackle", crackle},
    {"Gausy", gausy},
    {"Scribble", scribble},
};

}  // namespace

std::span<const EffectRow> rgb24_effects() {
    return kRows;
}

}  // namespace vel
