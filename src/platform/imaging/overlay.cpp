// Drawing one raster onto another at full opacity: a clipped block copy.
#include <algorithm>
#include <cstring>

#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/kernels.h"

namespace vel::imaging {

bool overlay(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
             int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t x, int32_t y, int32_t bpp) {
    if (bpp != 1 && bpp != 2 && bpp != 3 && bpp != 4 && bpp != 8) return false;
    if (!detail::valid_raster(src, src_w, src_h, src_stride, bpp)) return false;
    if (!detail::valid_raster(dst, dst_w, dst_h, dst_stride, bpp)) return false;
    // The overlap in destination coordinates, worked out in 64 bits so that a
    // far-off position cannot wrap around into the picture.
    const int64_t x0 = std::max<int64_t>(0, x);
    const int64_t y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(dst_w, int64_t{x} + src_w);
    const int64_t y1 = std::min<int64_t>(dst_h, int64_t{y} + src_h);
    if (x0 >= x1 || y0 >= y1) return true;  // entirely outside: nothing to draw
    const std::size_t span = static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(bpp);
    const auto sx = static_cast<std::size_t>(x0 - x) * static_cast<std::size_t>(bpp);
    const auto dx = static_cast<std::size_t>(x0) * static_cast<std::size_t>(bpp);
    for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* from = src + detail::offset(static_cast<int32_t>(row - y), src_stride) + sx;
        uint8_t* to = dst + detail::offset(static_cast<int32_t>(row), dst_stride) + dx;
        std::memcpy(to, from, span);
    }
    return true;
}

}  // namespace vel::imaging
