// Geometry kernels: crop, quarter turns and mirrors.
#include <algorithm>
#include <cstring>

#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/kernels.h"

namespace vel::imaging {

using detail::offset;
using detail::valid_raster;

// Copies the w x h rectangle at (x, y) row by row. The rectangle must lie wholly inside the
// source; one that sticks out fails before a byte is written instead of being clipped. The rows go
// through memcpy, so src and dst must not overlap.
bool crop(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, int32_t x, int32_t y,
          int32_t w, int32_t h, uint8_t* dst, int32_t dst_stride, int32_t bpp) {
    if (bpp < 1 || bpp > 8) return false;
    if (!valid_raster(src, src_w, src_h, src_stride, bpp) || !valid_raster(dst, w, h, dst_stride, bpp))
        return false;
    // The sums are taken in 64 bits so they cannot wrap: x = 2147483647 with w = 1 gives
    // 2147483648 and is refused, where a 32-bit sum could turn negative and pass. Negative x and y
    // must be stopped here because x is cast to an unsigned size below.
    if (x < 0 || y < 0 || int64_t{x} + w > src_w || int64_t{y} + h > src_h) return false;
    const std::size_t span = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    const std::size_t left = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(dst + offset(row, dst_stride), src + offset(y + row, src_stride) + left, span);
    return true;
}

namespace {

// Quarter turns walk the picture in square tiles so that both the rows read
// and the columns written stay in cache.
constexpr int32_t kTile = 32;

// dst is h x w; `left` turns counter-clockwise: source (x, y) lands at
// (y, w - 1 - x); clockwise it lands at (h - 1 - y, x).
bool quarter_turn(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                  int32_t dst_stride, int32_t bpp, bool left) {
    if (bpp < 1 || bpp > 8) return false;
    if (!valid_raster(src, w, h, src_stride, bpp) || !valid_raster(dst, h, w, dst_stride, bpp)) return false;
    const auto n = static_cast<std::size_t>(bpp);
    for (int32_t ty = 0; ty < h; ty += kTile) {
        // The last tile of a row or column is cut short at the edge: h = 70 gives rows 0..31,
        // 32..63 and 64..69.
        const int32_t ye = std::min(h, ty + kTile);
        for (int32_t tx = 0; tx < w; tx += kTile) {
            const int32_t xe = std::min(w, tx + kTile);
            for (int32_t y = ty; y < ye; ++y) {
                const uint8_t* p = src + offset(y, src_stride) + static_cast<std::size_t>(tx) * n;
                for (int32_t x = tx; x < xe; ++x, p += n) {
                    // For a source 3 wide and 2 high, pixel (2, 0) lands at (0, 0) when turned
                    // left and at (1, 2) when turned right, in a picture 2 wide and 3 high.
                    const int32_t dx = left ? y : h - 1 - y;
                    const int32_t dy = left ? w - 1 - x : x;
                    std::memcpy(dst + offset(dy, dst_stride) + static_cast<std::size_t>(dx) * n, p, n);
                }
            }
        }
    }
    return true;
}

}  // namespace

// The caller supplies dst with the sides exchanged, h pixels wide and w high, and dst_stride must
// fit h pixels. The turn cannot be done in place, as pixels are written while others are still to
// be read.
bool rotate_left(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, int32_t bpp) {
    return quarter_turn(src, w, h, src_stride, dst, dst_stride, bpp, true);
}

bool rotate_right(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                  int32_t dst_stride, int32_t bpp) {
    return quarter_turn(src, w, h, src_stride, dst, dst_stride, bpp, false);
}

bool flip_horizontal(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, int32_t bpp) {
    if (bpp < 1 || bpp > 8 || !valid_raster(pixels, w, h, stride, bpp)) return false;
    const auto n = static_cast<std::size_t>(bpp);
    // Holds one pixel during a swap; the limit of 8 on bpp keeps the copies inside it.
    uint8_t t[8];
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* a = pixels + offset(y, stride);
        uint8_t* b = a + static_cast<std::size_t>(w - 1) * n;
        // The two pointers close in from both ends and stop once they meet or cross. With w = 5
        // the pairs 0-4 and 1-3 are swapped and pixel 2 stays.
        for (; a < b; a += n, b -= n) {
            std::memcpy(t, a, n);
            std::memcpy(a, b, n);
            std::memcpy(b, t, n);
        }
    }
    return true;
}

// Takes the row length in bytes, not pixels, so it needs no pixel size. Bytes between row_bytes
// and the stride are not moved.
bool flip_vertical(uint8_t* pixels, int32_t row_bytes, int32_t h, int32_t stride) {
    if (!valid_raster(pixels, row_bytes, h, stride, 1)) return false;
    const auto n = static_cast<std::size_t>(row_bytes);
    for (int32_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + offset(top, stride);
        uint8_t* b = pixels + offset(bottom, stride);
        std::swap_ranges(a, a + n, b);
    }
    return true;
}

}  // namespace vel::imaging
