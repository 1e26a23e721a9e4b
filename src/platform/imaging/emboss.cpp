// Relief lighting of a colour picture by its own brightness.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/imaging/edges.h"
#include "platform/imaging/grey_effects.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

using detail::repeat_edge;

// Treats `grey` as a height map, takes its slope at each pixel and scales the colour from `src` by
// how directly that spot faces the light. NaN angles and negative depths are refused. Depth 0
// flattens the relief, leaving one even shade.
bool emboss_rgb(const uint8_t* grey, int32_t width, int32_t height, int32_t grey_stride, double azimuth,
                double elevation, int32_t depth, const uint8_t* src, int32_t src_stride, uint8_t* dst,
                int32_t dst_stride) {
    if (!detail::valid_raster(grey, width, height, grey_stride, 1) ||
        !detail::valid_raster(src, width, height, src_stride, 3) ||
        !detail::valid_raster(dst, width, height, dst_stride, 3) || !(azimuth == azimuth) ||
        !(elevation == elevation) || depth < 0)
        return false;
    // The light direction has length 1 by construction, so only the normal's length has to be
    // divided out later.
    const double ce = dmath::cos(elevation);
    const double lx = dmath::cos(azimuth) * ce, ly = dmath::sin(azimuth) * ce, lz = dmath::sin(elevation);
    // A full-range Sobel step (1020) at depth 1 is a slope of 1/2.
    const double scale = std::min(depth, 1000) / 2040.0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* up = grey + detail::offset(repeat_edge(y - 1, height), grey_stride);
        const uint8_t* mid = grey + detail::offset(y, grey_stride);
        const uint8_t* down = grey + detail::offset(repeat_edge(y + 1, height), grey_stride);
        const uint8_t* s = src + detail::offset(y, src_stride);
        uint8_t* d = dst + detail::offset(y, dst_stride);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t l = repeat_edge(x - 1, width), r = repeat_edge(x + 1, width);
            // Right column minus left with weights 1, 2, 1, so the range is -1020 to 1020.
            const int32_t gx = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
            const int32_t gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
            // The surface normal (-gx s, -gy s, 1), unnormalised; Lambert's cosine with the light.
            const double nx = -gx * scale, ny = -gy * scale;
            // The root is at least 1, so the division cannot fail.
            const double dot = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0);
            // Surfaces turned away from the light go black.
            const double shade = dot > 0.0 ? dot : 0.0;
            // Shade is at most about 1, so the rounded value fits a byte. On flat grey it equals
            // lz: at 0.5 a channel of 200 becomes 100.
            for (int32_t c = 0; c < 3; ++c) d[x * 3 + c] = static_cast<uint8_t>(s[x * 3 + c] * shade + 0.5);
        }
    }
    return true;
}

}  // namespace vel::imaging
