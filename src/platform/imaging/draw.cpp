// Solid rectangles and ellipses.
#include "platform/imaging/draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

bool valid(const uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride) {
    return bpp <= 4 && detail::valid_raster(pixels, w, h, stride, bpp);
}

// Writes the colour over pixels [x0, x1] of one row, mixed by weight/256.
void span(uint8_t* row, int32_t x0, int32_t x1, int32_t bpp, uint32_t colour, uint32_t weight) {
    for (int32_t x = x0; x <= x1; ++x) {
        uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * bpp;
        for (int32_t c = 0; c < bpp; ++c) {
            const uint32_t v = (colour >> (8 * c)) & 255u;
            p[c] = weight >= 256 ? static_cast<uint8_t>(v)
                                 : static_cast<uint8_t>((v * weight + p[c] * (256 - weight) + 128) >> 8);
        }
    }
}

}  // namespace

bool fill_solid_rect(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                     const PixelRect& rect, uint32_t colour) {
    if (!valid(pixels, width, height, bpp, stride)) return false;
    const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, width - 1);
    const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, height - 1);
    for (int32_t y = y0; y <= y1 && x0 <= x1; ++y)
        span(pixels + static_cast<std::ptrdiff_t>(y) * stride, x0, x1, bpp, colour, 256);
    return true;
}

bool fill_ellipse(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  uint32_t colour, int32_t cx, int32_t cy, int32_t rx, int32_t ry, double opacity) {
    if (!valid(pixels, width, height, bpp, stride) || rx < 0 || ry < 0) return false;
    if (!(opacity > 0.0)) return true;
    const uint32_t weight = opacity >= 1.0 ? 256u : static_cast<uint32_t>(opacity * 256.0 + 0.5);
    const double a = std::max(rx, 1), b = std::max(ry, 1);
    // Wide arithmetic: centres and radii come from the host unchecked.
    const int64_t y0 = std::max<int64_t>(int64_t{cy} - ry, 0),
                  y1 = std::min<int64_t>(int64_t{cy} + ry, height - 1);
    for (int64_t y = y0; y <= y1; ++y) {
        // Half the chord of this row: the pixels whose centre is inside.
        const double dy = static_cast<double>(y - cy) / b;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int64_t reach = static_cast<int64_t>(std::floor(half + 1e-9));
        uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        const int64_t l = std::max<int64_t>(cx - reach, 0), r = std::min<int64_t>(cx + reach, width - 1);
        if (l <= r) span(row, static_cast<int32_t>(l), static_cast<int32_t>(r), bpp, colour, weight);
    }
    return true;
}

}  // namespace vel::imaging
