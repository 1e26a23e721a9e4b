// Sharpening against a blurred copy, and speck repair against the window median.
#include <algorithm>
#include <cstddef>
#include <cstring>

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

bool dust_and_scratches(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
                        int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t threshold, double mix,
                        int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride) || radius < 1 || !(mix == mix))
        return false;
    const int32_t r = std::min(radius, 128);
    const uint32_t m = static_cast<uint32_t>(std::clamp(mix, 0.0, 1.0) * 256.0);
    RunningMedian medians[4];
    auto value = [&](int32_t x, int32_t y, int32_t c) {
        return src[detail::offset(repeat_edge(y, height), src_stride) +
                   static_cast<std::size_t>(repeat_edge(x, width)) * static_cast<std::size_t>(bpp) +
                   static_cast<std::size_t>(c)];
    };
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + detail::offset(y, src_stride);
        uint8_t* d = dst + detail::offset(y, dst_stride);
        std::memcpy(d, s, static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp));
        for (int32_t c = 0; c < bpp; ++c) {
            if (!(channel_mask & (1 << c))) continue;
            RunningMedian& med = medians[c];
            med.reset();
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx) med.add(value(dx, y + dy, c));
            for (int32_t x = 0;; ++x) {
                const int32_t v = s[x * bpp + c];
                const int32_t md = med.median();
                const int32_t diff = v - md;
                if ((diff < 0 ? -diff : diff) > threshold)
                    d[x * bpp + c] = static_cast<uint8_t>(
                        (static_cast<uint32_t>(v) * (256u - m) + static_cast<uint32_t>(md) * m + 128u) >> 8);
                if (x + 1 >= width) break;
                for (int32_t dy = -r; dy <= r; ++dy) {
                    med.remove(value(x - r, y + dy, c));
                    med.add(value(x + 1 + r, y + dy, c));
                }
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
