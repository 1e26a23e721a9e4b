// Source to destination; on success store D. The first group refreshes,
// premultiplies S before the kernel and unpremultiplies D after it; the second
// reads the source buffer as it stands.
#include "filters/effects/effect_registry.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/motion_blur.h"
#include "platform/imaging/rank.h"

namespace vel {
namespace {

using namespace imaging;

// Cuts towards zero. For a radius of p1 x 0.2 this means steps of 5 in p1: 24 gives 4 and 25 gives
// 5.
int32_t t(double v) {
    return static_cast<int32_t>(v);
}

// refresh; premultiply S; kernel(S -> D); unpremultiply D; on success store D.
template <class Kernel>
void premultiplied(EffectRun& fx, Kernel kernel) {
    // Multiplying by alpha first keeps the hidden colour of transparent pixels from bleeding into
    // their neighbours. S stays premultiplied afterwards; only D is turned back, which has to
    // happen before it is stored.
    fx.refresh();
    fx.premultiply(fx.S);
    const bool ok = kernel(fx.S, fx.D);
    fx.unpremultiply(fx.D);
    if (ok) fx.store(fx.D);
}

// kernel(S -> D); on success store D.
template <class Kernel>
void as_it_stands(EffectRun& fx, Kernel kernel) {
    // Without the premultiply step, a pixel's alpha does not weigh its colour in the window. A
    // failed kernel leaves the layer untouched.
    if (kernel(fx.S, fx.D)) fx.store(fx.D);
}

void blur(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        return blur_image(S, fx.w, fx.h, 4, fx.stride, D, fx.stride, t(fx.p(1)), 15);
    });
}

// p1 is scaled to a whole number from 0 to 20, p2 to a fraction from 0 to 1.
void blur_more(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        return imaging::blur_more(S, fx.w, fx.h, D, 4, fx.stride, fx.stride, t(fx.p(1) * 0.2),
                                  static_cast<float>(fx.p(2) * 0.01), 15);
    });
}

void gaussian_blur(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        // The range is 0.6..40.6, so slider 0 still passes a positive value; p1 = 50 gives 20.6.
        return imaging::gaussian_blur(S, fx.w, fx.h, 4, fx.stride, D, fx.stride, fx.p(1) * 0.4 + 0.6, 15);
    });
}

void motion_blur(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        // The angle runs over -180..180 with p1 = 50 as 0, and the distance over 0..20. The last
        // argument picks the kind of motion: 0 here, 1 for radial and 2 for zoom.
        return imaging::motion_blur(S, fx.w, fx.h, fx.stride, D, fx.stride, 4, fx.p(1) * 0.01 * 360 - 180,
                                    fx.p(2) * 0.2, t(fx.p(3)), 0);
    });
}

void radial_blur(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        // This kind takes no angle from the host, so 0 is passed and the sliders move up one
        // place: p1 is the distance here, where motion_blur reads it from p2. zoom_blur does the
        // same.
        return imaging::motion_blur(S, fx.w, fx.h, fx.stride, D, fx.stride, 4, 0, fx.p(1) * 0.2, t(fx.p(2)),
                                    1);
    });
}

void zoom_blur(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        return imaging::motion_blur(S, fx.w, fx.h, fx.stride, D, fx.stride, 4, 0, fx.p(1) * 0.2, t(fx.p(2)),
                                    2);
    });
}

// The window filters: radius t(p1 x 0.2), every channel.
using WindowFilter = bool (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                              int32_t);

// The filter is a template argument so that each instance is a plain function that fits
// EffectRow::run, which has no room for extra data.
template <WindowFilter F>
void window_premultiplied(EffectRun& fx) {
    premultiplied(fx, [&](const uint8_t* S, uint8_t* D) {
        // Slider 250 gives p1 = 25 and radius 5; below slider 50 the radius truncates to 0.
        return F(S, fx.w, fx.h, D, 4, fx.stride, fx.stride, t(fx.p(1) * 0.2), 15);
    });
}

template <WindowFilter F>
void window_as_it_stands(EffectRun& fx) {
    as_it_stands(fx, [&](const uint8_t* S, uint8_t* D) {
        return F(S, fx.w, fx.h, D, 4, fx.stride, fx.stride, t(fx.p(1) * 0.2), 15);
    });
}

// The wrapper named in a row decides whether that filter sees premultiplied colour, so moving a
// filter between the two changes its result around transparent pixels.
constexpr EffectRow kRows[] = {
    {"Blur", blur},
    {"Blur More", blur_more},
    {"Gaussian Blur", gaussian_blur},
    {"Motion Blur", motion_blur},
    {"Radial Blur", radial_blur},
    {"Zoom Blur", zoom_blur},
    {"Arithmetic Mean", window_premultiplied<arithmetic_mean_filter>},
    {"Midpoint", window_premultiplied<midpoint_filter>},
    {"Geometric Mean", window_as_it_stands<geometric_mean_filter>},
    {"Harmonic Mean", window_as_it_stands<harmonic_mean_filter>},
    {"Maximum2", window_as_it_stands<maximum_filter>},
    {"Minimum2", window_as_it_stands<minimum_filter>},
    {"Median", window_as_it_stands<median_filter>},
};

}  // namespace

std::span<const EffectRow> blur_effects() {
    return kRows;
}

}  // namespace vel
