// The push warp.
#include "platform/imaging/warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

// Copies the source row by row, then recomputes only the pixels in a disc around `to`: each looks
// back against the push, scaled by its fall-off, and blends four source pixels. Sampling reads
// `src` while `dst` is being written, so the two buffers must not overlap.
bool push_image(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint8_t* dst,
                PixelPoint from, PixelPoint to, int32_t radius) {
    if (bpp < 1 || bpp > 4 || !detail::valid_raster(src, w, h, stride, bpp) ||
        !detail::valid_raster(dst, w, h, stride, bpp))
        return false;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(dst + detail::offset(y, stride), src + detail::offset(y, stride),
                    static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp));
    // Host coordinates, kept in doubles so no difference can overflow.
    const double px = static_cast<double>(to.x) - from.x;
    const double py = static_cast<double>(to.y) - from.y;
    // A push of (3, 4) has length 5 and reaches 10; a push of (1, 0) gets the minimum 8. The reach
    // is never zero, so dividing by its square below is defined.
    const double reach = radius > 0 ? radius : std::max(8.0, 2.0 * std::sqrt(px * px + py * py));
    if (px == 0.0 && py == 0.0) return true;
    const double cx = to.x, cy = to.y;
    // A disc wholly off the image leaves an empty range, and the loops do nothing.
    const int64_t y0 = std::max<int64_t>(static_cast<int64_t>(std::floor(cy - reach)), 0);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(cy + reach)), h - 1);
    const int64_t x0 = std::max<int64_t>(static_cast<int64_t>(std::floor(cx - reach)), 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(cx + reach)), w - 1);
    auto texel = [&](int64_t x, int64_t y, int32_t c) -> double {
        x = std::clamp<int64_t>(x, 0, w - 1);
        y = std::clamp<int64_t>(y, 0, h - 1);
        return src[detail::offset(static_cast<int32_t>(y), stride) + static_cast<std::size_t>(x) * bpp + c];
    };
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d2 = (dx * dx + dy * dy) / (reach * reach);
            // Box corners must be skipped: at d2 = 2 the squared fall-off would be back at 1, a
            // full push.
            if (d2 >= 1.0) continue;
            const double fall = (1.0 - d2) * (1.0 - d2);
            const double sx = x - px * fall, sy = y - py * fall;
            // Floor, not truncation, keeps the weights in [0, 1) left of the edge: -0.25 gives -1
            // and 0.75.
            const double fx = std::floor(sx), fy = std::floor(sy);
            const double ax = sx - fx, ay = sy - fy;
            const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
            uint8_t* d =
                dst + detail::offset(static_cast<int32_t>(y), stride) + static_cast<std::size_t>(x) * bpp;
            for (int32_t c = 0; c < bpp; ++c) {
                const double top = texel(ix, iy, c) * (1.0 - ax) + texel(ix + 1, iy, c) * ax;
                const double bottom = texel(ix, iy + 1, c) * (1.0 - ax) + texel(ix + 1, iy + 1, c) * ax;
                // The weights sum to 1, so adding 0.5 rounds to nearest and stays within a byte.
                d[c] = static_cast<uint8_t>(top * (1.0 - ay) + bottom * ay + 0.5);
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
