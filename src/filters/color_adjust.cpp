// Hue, saturation and lightness or value shifts.
#include "filters/color_adjust.h"

#include "core/arith.h"
#include "core/row_bands.h"

#include <algorithm>
#include <cstddef>

#include "filters/color_models.h"

namespace vel {

namespace {

// Shared loop of both models: `to` fills the three components and returns whether the pixel is
// grey, and `from` writes the bytes back in place.
template <class ToModel, class FromModel>
void adjust(uint8_t* block, int32_t width, int32_t height, int32_t dh, int32_t ds, int32_t dl, ToModel to,
            FromModel from, int32_t threads) {
    std::size_t count = 0;
    // The count itself is not used; the call is there to turn away sizes whose byte count does not
    // fit.
    if (!block || height <= 0 || width <= 0 || !area_count(width, height, 4, count)) return;
    const double s_shift = ds * 0.01, l_shift = dl * 0.01;
    // Each pixel on its own: the rows go in bands across the threads.
    constexpr int64_t kMinRows = 16;
    const std::size_t row = static_cast<std::size_t>(width);
    for_row_bands(threads, height, kMinRows, [&](int64_t first, int64_t last) {
        // The pixel index is computed in size_t, so large blocks do not overflow 32-bit
        // arithmetic.
        for (std::size_t i = static_cast<std::size_t>(first) * row; i < static_cast<std::size_t>(last) * row;
             ++i) {
            uint8_t* p = block + i * 4;
            double h, s, l;
            const bool grey = to(p[0], p[1], p[2], h, s, l);
            if (grey) {
                // RgbToHsv reports -1 as a grey's hue, which must not be shifted as if it were an
                // angle. Saturation 0 makes `from` write three equal channels, so a saturation
                // shift cannot tint a grey.
                h = 0;
                s = 0;
                l = std::clamp(l + l_shift, 0.0, 1.0);
            } else {
                h = h + dh;
                // One wrap is enough for shifts from -360 to 360: 350 + 30 gives 20, and 10 - 30
                // gives 340. Exactly 360 stays, and both conversions back treat it like 0.
                if (h > 360) h -= 360;
                if (h < 0) h += 360;
                s = std::clamp(s + s_shift, 0.0, 1.0);
                l = std::clamp(l + l_shift, 0.0, 1.0);
            }
            from(h, s, l, p[0], p[1], p[2]);
        }
    });
}

}  // namespace

void hsl_adjust(uint8_t* block, int32_t width, int32_t height, int32_t hue_shift, int32_t saturation_shift,
                int32_t lightness_shift, int32_t threads) {
    adjust(
        block, width, height, hue_shift, saturation_shift, lightness_shift,
        [](int32_t r, int32_t g, int32_t b, double& h, double& s, double& l) {
            RgbToHsl(r, g, b, h, s, l);
            // Hue 0 is also pure red in RgbToHsl's result, so greys are told by comparing the
            // channels.
            return r == g && g == b;
        },
        HslToRgb, threads);
}

void hsv_adjust(uint8_t* block, int32_t width, int32_t height, int32_t hue_shift, int32_t saturation_shift,
                int32_t value_shift, int32_t threads) {
    adjust(
        block, width, height, hue_shift, saturation_shift, value_shift,
        [](int32_t r, int32_t g, int32_t b, double& h, double& s, double& v) {
            RgbToHsv(r, g, b, h, s, v);
            // The exact comparison works because -1.0 is assigned as a literal, and a coloured
            // pixel's hue is never negative.
            return h == -1.0;
        },
        HsvToRgb, threads);
}

}  // namespace vel
