// Sharpen and saturation kernels.
#include "platform/imaging/adjust.h"

#include <algorithm>
#include <cstddef>

#include "platform/imaging/edges.h"
#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

using detail::repeat_edge;

bool sharpen_image(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                   uint8_t* dst, int32_t dst_stride, int32_t amount, int32_t channel_mask) {
    // Both rasters are checked before the first write, so a false return leaves dst untouched.
    if (bpp > 8 || !detail::valid_raster(src, width, height, src_stride, bpp) ||
        !detail::valid_raster(dst, width, height, dst_stride, bpp))
        return false;
    for (int32_t y = 0; y < height; ++y) {
        // Neighbours come from src, never from rows already sharpened, which is why dst must be a
        // separate block. In a one-row image up, mid and down are the same row.
        const uint8_t* up = src + static_cast<std::ptrdiff_t>(repeat_edge(y - 1, height)) * src_stride;
        const uint8_t* mid = src + static_cast<std::ptrdiff_t>(y) * src_stride;
        const uint8_t* down = src + static_cast<std::ptrdiff_t>(repeat_edge(y + 1, height)) * src_stride;
        uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dst_stride;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t l = repeat_edge(x - 1, width) * bpp, m = x * bpp,
                          r = repeat_edge(x + 1, width) * bpp;
            for (int32_t c = 0; c < bpp; ++c) {
                const int32_t centre = mid[m + c];
                if (!(channel_mask & (1 << c))) {
                    d[m + c] = static_cast<uint8_t>(centre);
                    continue;
                }
                const int32_t ring = up[l + c] + up[m + c] + up[r + c] + mid[l + c] + mid[r + c] +
                                     down[l + c] + down[m + c] + down[r + c];
                // With centre 100, eight neighbours of 90 and amount 50, this is 100 + (800 - 720)
                // * 50 / 100 = 140. A flat area has a zero difference and stays unchanged.
                const int32_t v = centre + (8 * centre - ring) * amount / 100;
                d[m + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return true;
}

bool modify_saturation(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                       double factor) {
    // The self-comparison is false only for NaN, which would otherwise reach the integer
    // conversion below.
    if ((bpp != 3 && bpp != 4) || !detail::valid_raster(pixels, width, height, stride, bpp) ||
        !(factor == factor))
        return false;
    // Both branches meet at 1. Factor 0 gives 0.5 and -2 gives 0.25, so f stays positive. The cap
    // of 1000 keeps even an infinite factor convertible.
    const double f = factor >= 1.0 ? factor : 1.0 / (2.0 - factor);
    // Fixed point on the 1/1024 scale keeps the per-pixel work in integers.
    const int64_t k = static_cast<int64_t>(std::min(f, 1000.0) * 1024.0 + 0.5);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x, p += bpp) {
            // The weights sum to 256, so grey stays within 0..255. It must be taken before the
            // loop overwrites the channels.
            const int64_t grey = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
            for (int32_t c = 0; c < 3; ++c) {
                // For (200, 100, 50) grey is 124; factor 2 makes k 2048, giving 276, 76 and -24,
                // stored as 255, 76 and 0.
                const int64_t v = grey + (((p[c] - grey) * k) >> 10);
                p[c] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
