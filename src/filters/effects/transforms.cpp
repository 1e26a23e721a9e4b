// Inverse-mapped transforms of the premultiplied source into the destination:
// refresh; premultiply S; clear the transform list; add one transform; when
// it succeeds, map every pixel of D through it (bilinear, background C);
// when that succeeds, unpremultiply D and store D.
#include <algorithm>
#include <functional>

#include "filters/effects/effect_registry.h"
#include "platform/imaging/transform.h"

namespace vel {
namespace {

namespace im = imaging;

// Warps the picture by registering a geometric transform with the imaging library and then
// resampling the canvas through it. Most effects only convert sliders into arguments inside a
// lambda, which transform() calls once the source is ready and the list is empty. That list is
// held by the library and not passed along, so it is state shared between runs; both transform()
// and frosted_glass clear it before and after use.
inline int32_t t(double v) {
    return static_cast<int32_t>(v);
}

// The largest canvas side, m.
int32_t m(const EffectRun& fx) {
    return std::max(fx.w, fx.h);
}
// Centre offsets from -w to w (-h to h), 0 at p = 50.
int32_t cx(const EffectRun& fx, float p) {
    // With w = 800, p = 75 gives 2 * 0.75 * 800 - 800 = 400, and p = 0 gives -800.
    return t(2 * (p * 0.01) * fx.w - fx.w);
}
int32_t cy(const EffectRun& fx, float p) {
    return t(2 * (p * 0.01) * fx.h - fx.h);
}

template <class Add>
void transform(EffectRun& fx, Add add) {
    fx.refresh();
    // Bilinear sampling mixes neighbouring pixels; with colours weighted by alpha first, the
    // hidden colour of clear pixels cannot bleed into visible edges.
    fx.premultiply(fx.S);
    im::clear_all_transforms();
    // add() must come first: when it returns false, the mapping is skipped and the layer is left
    // alone. S and D stay separate because a pixel may sample any place in the source.
    if (add() && im::transform_process(fx.S, fx.w, fx.h, fx.stride, fx.D, fx.stride, 4, 2,
                                       static_cast<uint32_t>(fx.a.color))) {
        fx.unpremultiply(fx.D);
        fx.store(fx.D);
    }
    // Runs on failure too, so no transform is left behind for the next effect.
    im::clear_all_transforms();
}

void elliptical(EffectRun& fx) {
    transform(fx, [&] {
        return im::add_elliptical_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * fx.w), t(fx.p(2) * 0.01 * fx.h), 0,
                                            0, fx.a.style1);
    });
}

void lens(EffectRun& fx) {
    // The radius follows the longer side: on an 800 x 600 canvas, p1 = 50 gives 400.
    transform(fx, [&] { return im::add_lens_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * m(fx)), 0, 0); });
}

void marble(EffectRun& fx) {
    transform(fx, [&] {
        // At p1 = p2 = p3 = 50 the arguments are 3, 43 and 43; the added constants keep them above
        // zero when the sliders are at 0.
        return im::add_marble_transform(fx.w, fx.h, fx.p(1) * 0.01 * 5 + 0.5, fx.p(2) * 0.01 * 80 + 3,
                                        fx.p(3) * 0.01 * 80 + 3);
    });
}

void offset(EffectRun& fx) {
    transform(fx, [&] {
        return im::add_offset_transform(fx.w, fx.h, t(fx.w * (fx.p(1) * 0.01) * 2 - fx.w),
                                        t(fx.h * (fx.p(2) * 0.01) * 2 - fx.h), fx.a.style1);
    });
}

void pinch(EffectRun& fx) {
    transform(fx, [&] {
        return im::add_pinch_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * m(fx)), t(fx.p(2)), cx(fx, fx.p(3)),
                                       cy(fx, fx.p(4)));
    });
}

void ripple(EffectRun& fx) {
    transform(fx, [&] {
        return im::add_ripple_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * m(fx)), t(fx.p(2)), t(fx.p(3)),
                                        cx(fx, fx.p(4)), cy(fx, fx.p(5)), fx.a.style1);
    });
}

void spin(EffectRun& fx) {
    transform(fx, [&] {
        // p2 = 50 means no turn; 0 gives -180 and 75 gives 270 - 180 = 90.
        return im::add_spin_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * m(fx)), t(fx.p(2) * 0.01 * 360 - 180),
                                      cx(fx, fx.p(3)), cy(fx, fx.p(4)));
    });
}

void spin_wave(EffectRun& fx) {
    transform(fx, [&] {
        return im::add_spin_wave_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * m(fx)),
                                           t(fx.p(2) * 0.01 * 360 - 180), t(fx.p(3)), cx(fx, fx.p(4)),
                                           cy(fx, fx.p(5)));
    });
}

void wave(EffectRun& fx) {
    transform(
        fx, [&] { return im::add_wave_transform(fx.w, fx.h, fx.p(1) * 0.01 * 20, t(fx.p(2)), fx.a.style1); });
}

void wow(EffectRun& fx) {
    transform(fx, [&] { return im::add_wow_transform(fx.w, fx.h, t(fx.p(1) * 0.01 * m(fx)), fx.a.style1); });
}

void zig_zag(EffectRun& fx) {
    transform(fx, [&] {
        return im::add_zig_zag_transform(fx.w, fx.h, fx.p(1) * 0.01 * 20, t(fx.p(2)), fx.a.style1);
    });
}

// Without refresh, premultiply or unpremultiply, and sampled from the nearest pixel.
void frosted_glass(EffectRun& fx) {
    im::clear_all_transforms();
    // Nearest sampling copies whole pixels and blends none, so straight alpha needs no weighting
    // here. p1 = 25 gives 12, and p1 = 1 truncates to 0.
    if (im::add_random_transform(fx.w, fx.h, t(fx.p(1) * 0.5)) &&
        im::transform_process(fx.S, fx.w, fx.h, fx.stride, fx.D, fx.stride, 4, 0,
                              static_cast<uint32_t>(fx.a.color)))
        fx.store(fx.D);
    im::clear_all_transforms();
}

constexpr EffectRow kRows[] = {
    {"Elliptical", elliptical},
    {"Lens", lens},
    {"Marble", marble},
    {"Offset", offset},
    {"Pinch", pinch},
    {"Ripple", ripple},
    {"Spin", spin},
    {"Spin Wave", spin_wave},
    {"Wave", wave},
    {"Wow", wow},
    {"Zig Zag", zig_zag},
    {"Frosted Glass", frosted_glass},
};

}  // namespace

std::span<const EffectRow> transform_effects() {
    return kRows;
}

}  // namespace vel
