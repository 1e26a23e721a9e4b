// Sharpening against a blurred copy, and speck repair against the window median.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/artistic.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/edges.h"
#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

using detail::repeat_edge;

namespace {

bool valid_pair(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_stride, const uint8_t* dst,
                int32_t dst_stride) {
    return bpp >= 1 && bpp <= 4 && detail::valid_raster(src, w, h, src_stride, bpp) &&
           detail::valid_raster(dst, w, h, dst_stride, bpp);
}

// With `soft` holding the blurred source (same layout as dst), writes
// dst = c + amount (c - soft) where |c - soft| > threshold.
void sharpen_against(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_stride,
                     const uint8_t* soft, int32_t soft_stride, uint8_t* dst, int32_t dst_stride,
                     double amount, int32_t threshold, int32_t mask) {
    // Fixed point on the 1/4096 scale; amounts beyond 64 saturate every edge anyway.
    const int64_t k = static_cast<int64_t>(std::clamp(amount, 0.0, 64.0) * 4096.0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + detail::offset(y, src_stride);
        const uint8_t* b = soft + detail::offset(y, soft_stride);
        uint8_t* d = dst + detail::offset(y, dst_stride);
        for (int32_t i = 0; i < w * bpp; ++i) {
            const int32_t c = s[i];
            if (!(mask & (1 << (i % bpp)))) {
                d[i] = static_cast<uint8_t>(c);
                continue;
            }
            const int32_t diff = c - b[i];
            if ((diff < 0 ? -diff : diff) <= threshold) {
                d[i] = static_cast<uint8_t>(c);
                continue;
            }
            const int64_t v = c + ((diff * k + (diff >= 0 ? 2048 : -2048)) / 4096);
            d[i] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
        }
    }
}

// Huang's running median over a (2r + 1) square window: one histogram per
// channel slides along each row, and the median moves a few steps per pixel.
class RunningMedian {
  public:
    void reset() {
        std::memset(hist_, 0, sizeof(hist_));
        median_ = 0;
        below_ = 0;
        total_ = 0;
    }
    void add(uint8_t v) {
        ++hist_[v];
        ++total_;
        if (v < median_) ++below_;
    }
    void remove(uint8_t v) {
        --hist_[v];
        --total_;
        if (v < median_) --below_;
    }
    // The smallest value m with more than half the window at or below it.
    int32_t median() {
        const uint32_t half = total_ / 2;
        while (median_ > 0 && below_ > half) {
            --median_;
            below_ -= hist_[median_];
        }
        while (median_ < 255 && below_ + hist_[median_] <= half) {
            below_ += hist_[median_];
            ++median_;
        }
        return median_;
    }

  private:
    uint32_t hist_[256];
    int32_t median_ = 0;
    uint32_t below_ = 0;  // window values below median_
    uint32_t total_ = 0;
};

}  // namespace

bool sharpen_more(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
                  int32_t src_stride, int32_t dst_stride, int32_t radius, double strength,
                  int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride) || radius < 0 ||
        !(strength == strength))
        return false;
    // The box mean goes into dst first; each pixel then reads its own mean back.
    if (!blur_more(src, width, height, dst, bpp, src_stride, dst_stride, radius, 1.0f, channel_mask))
        return false;
    sharpen_against(src, width, height, bpp, src_stride, dst, dst_stride, dst, dst_stride, strength, -1,
                    channel_mask);
    return true;
}

bool unsharp_mask(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                  uint8_t* dst, int32_t dst_stride, int32_t threshold, double amount, double sigma,
                  int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride) || !(amount == amount) ||
        !(sigma > 0.0))
        return false;
    if (!gaussian_blur(src, width, height, bpp, src_stride, dst, dst_stride, sigma, channel_mask))
        return false;
    sharpen_against(src, width, height, bpp, src_stride, dst, dst_stride, dst, dst_stride, amount,
                    std::clamp(threshold, 0, 255), channel_mask);
    return true;
}

namespace {

// From this radius on, one histogram per column (Perreault and Hebert)
// beats sliding single pixels: the window moves by adding one column's
// histogram and taking another's away, whatever the radius.
constexpr int32_t kColumnMedianRadius = 12;

// The window medians of channel c, row by row: visit(y, medians) gets the
// median of every pixel of row y. From kColumnMedianRadius on, `col` holds
// w x 272 counters of scratch.
template <class Visit>
void median_rows(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t c, int32_t r,
                 uint8_t* medians, uint16_t* col, Visit visit) {
    auto value = [&](int32_t x, int32_t y) {
        return src[detail::offset(repeat_edge(y, h), stride) +
                   static_cast<std::size_t>(repeat_edge(x, w)) * static_cast<std::size_t>(bpp) +
                   static_cast<std::size_t>(c)];
    };
    if (r < kColumnMedianRadius) {
        RunningMedian med;
        for (int32_t y = 0; y < h; ++y) {
            med.reset();
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx) med.add(value(dx, y + dy));
            for (int32_t x = 0;; ++x) {
                medians[x] = static_cast<uint8_t>(med.median());
                if (x + 1 >= w) break;
                for (int32_t dy = -r; dy <= r; ++dy) {
                    med.remove(value(x - r, y + dy));
                    med.add(value(x + 1 + r, y + dy));
                }
            }
            visit(y, medians);
        }
        return;
    }
    // Each column keeps 256 fine counts and, after them, 16 coarse ones (one
    // per 16 values), so the median is found in two short scans.
    constexpr std::size_t kCol = 256 + 16;
    std::memset(col, 0, static_cast<std::size_t>(w) * kCol * sizeof(uint16_t));
    auto bump = [&](int32_t x, uint8_t v, int32_t by) {
        uint16_t* k = col + static_cast<std::size_t>(x) * kCol;
        k[v] = static_cast<uint16_t>(k[v] + by);
        k[256 + (v >> 4)] = static_cast<uint16_t>(k[256 + (v >> 4)] + by);
    };
    for (int32_t x = 0; x < w; ++x)
        for (int32_t dy = -r; dy <= r; ++dy) bump(x, value(x, dy), 1);
    const uint32_t half = static_cast<uint32_t>((2 * r + 1) * (2 * r + 1)) / 2;
    uint32_t kernel[kCol];
    for (int32_t y = 0; y < h; ++y) {
        if (y > 0)
            for (int32_t x = 0; x < w; ++x) {
                bump(x, value(x, y - 1 - r), -1);
                bump(x, value(x, y + r), 1);
            }
        std::memset(kernel, 0, sizeof kernel);
        for (int32_t dx = -r; dx <= r; ++dx) {
            const uint16_t* k = col + static_cast<std::size_t>(repeat_edge(dx, w)) * kCol;
            for (std::size_t v = 0; v < kCol; ++v) kernel[v] += k[v];
        }
        for (int32_t x = 0;; ++x) {
            // The smallest value with more than half the window at or below it.
            uint32_t run = 0;
            int32_t bucket = 0;
            while (run + kernel[256 + bucket] <= half) run += kernel[256 + bucket++];
            int32_t m = bucket * 16;
            while (run + kernel[m] <= half) run += kernel[m++];
            medians[x] = static_cast<uint8_t>(m);
            if (x + 1 >= w) break;
            const uint16_t* out = col + static_cast<std::size_t>(repeat_edge(x - r, w)) * kCol;
            const uint16_t* in = col + static_cast<std::size_t>(repeat_edge(x + 1 + r, w)) * kCol;
            for (std::size_t v = 0; v < kCol; ++v) kernel[v] = kernel[v] + in[v] - out[v];
        }
        visit(y, medians);
    }
}

}  // namespace

bool dust_and_scratches(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
                        int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t threshold, double mix,
                        int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride) || radius < 1 || !(mix == mix))
        return false;
    const int32_t r = std::min(radius, 128);
    const uint32_t m = static_cast<uint32_t>(std::clamp(mix, 0.0, 1.0) * 256.0);
    HeapBuffer<uint8_t> row;
    HeapBuffer<uint16_t> columns;
    if (!row.allocate(static_cast<std::size_t>(width)) ||
        (r >= kColumnMedianRadius && !columns.allocate(static_cast<std::size_t>(width) * (256 + 16))))
        return false;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dst + detail::offset(y, dst_stride), src + detail::offset(y, src_stride),
                    static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp));
    for (int32_t c = 0; c < bpp; ++c) {
        if (!(channel_mask & (1 << c))) continue;
        median_rows(src, width, height, bpp, src_stride, c, r, row.data(), columns.data(),
                    [&](int32_t y, const uint8_t* med) {
                        const uint8_t* s = src + detail::offset(y, src_stride);
                        uint8_t* d = dst + detail::offset(y, dst_stride);
                        for (int32_t x = 0; x < width; ++x) {
                            const int32_t v = s[x * bpp + c], md = med[x];
                            const int32_t diff = v - md;
                            if ((diff < 0 ? -diff : diff) > threshold)
                                d[x * bpp + c] =
                                    static_cast<uint8_t>((static_cast<uint32_t>(v) * (256u - m) +
                                                          static_cast<uint32_t>(md) * m + 128u) >>
                                                         8);
                        }
                    });
    }
    return true;
}

}  // namespace vel::imaging
