// One kernel on the source buffer after a refresh; on success store S.
#include "core/engine.h"
#include "filters/color_adjust.h"
#include "filters/effects/effect_registry.h"
#include "platform/imaging/adjust.h"
#include "platform/imaging/cells.h"
#include "platform/imaging/grain.h"
#include "platform/imaging/kernels.h"
#include "platform/imaging/levels.h"
#include "platform/imaging/rank.h"

namespace vel {
namespace {

using namespace imaging;

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The value must fit int32_t, because the
// cast is undefined outside that range.
int32_t t(double v) {
    return static_cast<int32_t>(v);
}

// refresh; kernel(S); on success store S.
template <class Kernel>
void on_source(EffectRun& fx, Kernel kernel) {
    // The kernel works in place, so S may be half changed when it fails. Skipping the store then
    // leaves the layer as it was.
    fx.refresh();
    if (kernel(fx.S)) fx.store(fx.S);
}

// Both sliders map 0..100 onto -1..1 with 50 as the neutral 0; p1 = 75 gives 0.5. Inside the
// lambda h is the height of one band, not of the canvas, and must be the height handed to the
// kernel.
void brightness_and_contrast(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return in_row_bands(fx, S, fx.stride, [&](uint8_t* rows, int32_t h) {
            return adjust_brightness_contrast(rows, fx.w, h, 4, fx.stride, fx.p(1) * 0.01 * 2 - 1,
                                              fx.p(2) * 0.01 * 2 - 1, 1);
        });
    });
}

// The factor 2.559 makes the truncated result reach 255: p = 100 gives 255.9 and so 255, p = 50
// gives 127. This runs on the whole canvas in one call, since bands would each be equalized by
// their own histogram.
void brightness_histogram_equalize(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::brightness_histogram_equalize(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 2.559),
                                                      t(fx.p(2) * 2.559));
    });
}

// p1 and p2 go in unscaled, nominally 0..100, unlike the 0..255 limits of the equalizers. A
// histogram again rules out row bands.
void brightness_histogram_stretch(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::brightness_histogram_stretch(S, fx.w, fx.h, 4, fx.stride, fx.p(1), fx.p(2));
    });
}

void brightness_histogram_stretch_hsl(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::brightness_histogram_stretch_hsl(S, fx.w, fx.h, 4, fx.stride, fx.p(1), fx.p(2), 0);
    });
}

// The slider spans 0..2 and its middle, p1 = 50, gives a gamma of 1.
void gamma(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return in_row_bands(fx, S, fx.stride, [&](uint8_t* rows, int32_t h) {
            return adjust_gamma(rows, fx.w, h, 4, fx.stride, fx.p(1) * 0.01 * 2, 0);
        });
    });
}

void histogram_equalize(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::histogram_equalize(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 2.559),
                                           t(fx.p(2) * 2.559), 15);
    });
}

// Tk is t(p1 - 50), t(p2 - 50), t(p3 - 50) when flag k is 1, zeros otherwise.
void adjust_color_balance(EffectRun& fx) {
    // Sliders are centred on 50: p = 75 shifts by 25 and p = 20 by -30. Truncation towards zero
    // turns anything strictly between 49 and 51 into no shift.
    const int32_t shifts[3] = {t(fx.p(1) - 50), t(fx.p(2) - 50), t(fx.p(3) - 50)};
    const int32_t none[3] = {0, 0, 0};
    // Only the value 1 switches a range on; a flag of 2 counts as off. The lambda returns pointers
    // to the local arrays, which is fine because the kernel calls end before this function does.
    auto range = [&](int k) { return fx.f(k) == 1 ? shifts : none; };
    on_source(fx, [&](uint8_t* S) {
        return in_row_bands(fx, S, fx.stride, [&](uint8_t* rows, int32_t h) {
            return imaging::adjust_color_balance(rows, fx.w, h, 4, fx.stride, range(1), range(2), range(3),
                                                 t(fx.p(4) - 50), 0);
        });
    });
}

// Stored whatever the adjustment did.
void adjust_hsl(EffectRun& fx) {
    fx.refresh();
    // p1 covers -180..180, p2 and p3 cover -100..100, and 50 means no change for each: 50 x 3.6 -
    // 180 = 0. The thread count is handed over, so no row bands are set up here.
    hsl_adjust(fx.S, fx.w, fx.h, t(fx.p(1) * 3.6 - 180), t(fx.p(2) * 2 - 100), t(fx.p(3) * 2 - 100),
               fx.e.core.thread_count);
    fx.store(fx.S);
}

// The slider ranges are those of adjust_hsl; only the colour model differs. This one also stores
// without a success check.
void adjust_hsv(EffectRun& fx) {
    fx.refresh();
    hsv_adjust(fx.S, fx.w, fx.h, t(fx.p(1) * 3.6 - 180), t(fx.p(2) * 2 - 100), t(fx.p(3) * 2 - 100),
               fx.e.core.thread_count);
    fx.store(fx.S);
}

// Three sliders are packed as one colour, the first in the lowest byte. Each part is nominally
// 0..100, not 0..255, so p = 100, 50, 0 gives 100 + 50 x 256 = 12900.
void duotone(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::duotone(S, fx.w, fx.h, 4, fx.stride,
                                t(fx.p(1)) + t(fx.p(2)) * 256 + t(fx.p(3)) * 65536, 0);
    });
}

void hyper_saturation(EffectRun& fx) {
    const float p1 = fx.p(1);
    // Two straight lines that meet at 1 when p1 = 50: the lower half runs from -10 up to 1, the
    // upper half from 1 to 10. p1 = 25 gives 5.5 - 10 = -4.5, and p1 = 75 gives 4.5 + 1 = 5.5.
    const double q = p1 > 50 ? (p1 - 50) * 0.02 * 9 + 1 : p1 * 0.02 * 11 - 10;
    on_source(fx, [&](uint8_t* S) { return modify_saturation(S, fx.w, fx.h, 4, fx.stride, q); });
}

void threshold(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::threshold(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 2.55), t(fx.p(2) * 2.55), 15);
    });
}

// The slider turns the tint through a full circle, -180..180: p1 = 50 gives 0 and p1 = 75 gives
// 90.
void tint(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return adjust_tint(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 0.01 * 360 - 180), 0);
    });
}

void horizontal_flip(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) { return flip_horizontal(S, fx.w, fx.h, fx.stride, 4); });
}

void vertical_flip(EffectRun& fx) {
    // No pixel size is passed, so the row width is given in bytes; that is why the stride appears
    // twice.
    on_source(fx, [&](uint8_t* S) { return flip_vertical(S, fx.stride, fx.h, fx.stride); });
}

void despeckle(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) { return imaging::despeckle(S, fx.w, fx.h, 4, fx.stride, 7); });
}

// p1 x 200 spans 0..20000 over the nominal slider range, and the three noise effects below use the
// same scale. The seed argument is not used by them.
void add_gaussian_noise(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::add_gaussian_noise(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 200), 0, 0, fx.f(1), 7);
    });
}

void add_negative_exponential_noise(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return add_negative_exp_noise(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 200), fx.f(1), 7);
    });
}

void add_rayleigh_noise(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::add_rayleigh_noise(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 200), fx.f(1), 7);
    });
}

void add_uniform_noise(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::add_uniform_noise(S, fx.w, fx.h, 4, fx.stride, t(fx.p(1) * 200), 0, 0, fx.f(1), 7);
    });
}

void deinterlace(EffectRun& fx) {
    on_source(fx, [&](uint8_t* S) {
        return imaging::deinterlace(S, fx.w, fx.h, 4, fx.stride, fx.f(1) == 0 ? 5 : 1);
    });
}

// Premultiplied, so that clear pixels lend no colour to their cell.
void mosaic(EffectRun& fx) {
    fx.refresh();
    fx.premultiply(fx.S);
    // The cell grows from 1 to 50 pixels. p1 = 25 gives 12.5 and so 12, while anything below p1 =
    // 2 would truncate to 0 and is raised to 1.
    const int32_t cell = t(fx.p(1) * 0.5);
    const bool ok = imaging::mosaic(fx.S, fx.w, fx.h, 4, fx.stride, cell < 1 ? 1 : cell);
    // Must come before the store, because the layer holds colours that are not multiplied by
    // alpha.
    fx.unpremultiply(fx.S);
    if (ok) fx.store(fx.S);
}

// The strings are what the host passes and are matched byte for byte, so changing case or spacing
// in one makes that effect unreachable.
constexpr EffectRow kRows[] = {
    {"Brightness and Contrast", brightness_and_contrast},
    {"Brightness Histogram Equalize", brightness_histogram_equalize},
    {"Brightness Histogram Stretch", brightness_histogram_stretch},
    {"Brightness Histogram Stretch HSL", brightness_histogram_stretch_hsl},
    {"Gamma", gamma},
    {"Histogram Equalize", histogram_equalize},
    {"Adjust Color Balance", adjust_color_balance},
    {"Adjust HSL", adjust_hsl},
    {"Adjust HSV", adjust_hsv},
    {"Duotone", duotone},
    {"Hyper Saturation", hyper_saturation},
    {"Threshold", threshold},
    {"Tint", tint},
    {"Horizontal Flip", horizontal_flip},
    {"Vertical Flip", vertical_flip},
    {"Despeckle", despeckle},
    {"Add Gaussian Noise", add_gaussian_noise},
    {"Add Negative Exponential Noise", add_negative_exponential_noise},
    {"Add Rayleigh Noise", add_rayleigh_noise},
    {"Add Uniform Noise", add_uniform_noise},
    {"Deinterlace", deinterlace},
    {"Mosaic", mosaic},
};

}  // namespace

std::span<const EffectRow> adjustment_effects() {
    return kRows;
}

}  // namespace vel
