/*
 * Two in-place filters that need no second picture, because each reads what it needs before
 * overwriting it. The mosaic works in bands of rows, summing a whole band per cell and channel
 * before painting the means over it. The deinterlacer writes rows of one parity and reads only
 * rows of the other, so its order of rows does not matter.
 */
#include "platform/imaging/cells.h"

#include <algorithm>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

bool mosaic(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t cell) {
    // The limit of 8 is the size of the `mean` array below.
    if (bpp > 8 || !detail::valid_raster(px, w, h, stride, bpp) || cell < 1) return false;
    if (cell == 1) return true;
    // A cell larger than both sides covers the picture anyway, and the cap keeps a huge `cell`
    // from overflowing the sums of coordinates below.
    const int32_t size = std::min(cell, std::max(w, h));
    const int32_t columns = (w + size - 1) / size;
    HeapBuffer<uint64_t> sums;
    if (!sums.allocate(static_cast<std::size_t>(columns) * static_cast<std::size_t>(bpp))) return false;
    for (int32_t y0 = 0; y0 < h; y0 += size) {
        const int32_t y1 = std::min(h, y0 + size);
        std::fill(sums.data(), sums.data() + static_cast<std::size_t>(columns) * bpp, uint64_t{0});
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* p = px + detail::offset(y, stride);
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < bpp; ++c)
                    sums[static_cast<std::size_t>(x / size) * bpp + c] += p[x * bpp + c];
        }
        for (int32_t cx = 0; cx < columns; ++cx) {
            const int32_t x0 = cx * size, x1 = std::min(w, x0 + size);
            // Cells cut by the right or bottom edge divide by the pixels they really hold: width
            // 10 with size 4 gives three columns, the last two pixels wide.
            const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
            uint8_t mean[8];
            for (int32_t c = 0; c < bpp; ++c)
                mean[c] = static_cast<uint8_t>((sums[static_cast<std::size_t>(cx) * bpp + c] + n / 2) / n);
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* p = px + detail::offset(y, stride);
                for (int32_t x = x0; x < x1; ++x)
                    std::memcpy(p + x * bpp, mean, static_cast<std::size_t>(bpp));
            }
        }
    }
    return true;
}

bool deinterlace(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t mode) {
    if (!detail::valid_raster(px, w, h, stride, bpp)) return false;
    const int32_t first = (mode & 1) ? 1 : 0;
    const bool interpolate = (mode & 4) != 0;
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    for (int32_t y = first; y < h; y += 2) {
        uint8_t* d = px + detail::offset(y, stride);
        const uint8_t* above = y > 0 ? px + detail::offset(y - 1, stride) : nullptr;
        const uint8_t* below = y + 1 < h ? px + detail::offset(y + 1, stride) : nullptr;
        // A picture of one row has no neighbour to rebuild from and stays as it is.
        if (!above && !below) continue;
        if (interpolate && above && below) {
            for (std::size_t i = 0; i < row; ++i) d[i] = static_cast<uint8_t>((above[i] + below[i] + 1) >> 1);
        } else {
            // Also reached when interpolating at the first or last row, where only one neighbour
            // exists.
            std::memcpy(d, above ? above : below, row);
        }
    }
    return true;
}

}  // namespace vel::imaging
