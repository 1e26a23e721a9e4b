// Blur kernels: a running-sum box blur whose cost per pixel does not depend on
// the radius, and a separable Gaussian.
#include "platform/imaging/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "platform/imaging/edges.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

bool valid_pair(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_stride, const uint8_t* dst,
                int32_t dst_stride) {
    return bpp <= 8 && detail::valid_raster(src, w, h, src_stride, bpp) &&
           detail::valid_raster(dst, w, h, dst_stride, bpp);
}

using detail::repeat_edge;

inline const uint8_t* row_at(const uint8_t* base, int32_t stride, int32_t y) {
    return base + static_cast<std::ptrdiff_t>(y) * stride;
}
inline uint8_t* row_at(uint8_t* base, int32_t stride, int32_t y) {
    return base + static_cast<std::ptrdiff_t>(y) * stride;
}

void copy_rows(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride, int32_t w, int32_t h,
               int32_t bpp) {
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    for (int32_t y = 0; y < h; ++y) std::memcpy(row_at(dst, dst_stride, y), row_at(src, src_stride, y), row);
}

// The largest box radius: far beyond any canvas side, and small enough that
// every window sum and its tap count fit their integers.
constexpr int32_t kMaxBoxRadius = 1 << 16;

// How many taps k of the window [-r, r] land on index i of 0..n-1 when the
// edge indices repeat: the edges take every tap beyond them.
int64_t taps_on(int32_t i, int32_t n, int32_t r) {
    const int64_t first = std::max<int64_t>(i == 0 ? -int64_t{r} : i, -int64_t{r});
    const int64_t last = std::min<int64_t>(i == n - 1 ? int64_t{r} : i, r);
    return last >= first ? last - first + 1 : 0;
}

// Calls visit(i, taps) for every index of 0..n-1 that the window centred on 0
// touches: the indices up to r and the far edge. The cost follows the indices
// touched, not the radius.
template <class Visit>
void for_each_tap(int32_t n, int32_t r, Visit visit) {
    const int32_t near_end = std::min(n - 1, r);
    for (int32_t i = 0; i <= near_end; ++i) visit(i, taps_on(i, n, r));
    if (near_end < n - 1) visit(n - 1, taps_on(n - 1, n, r));
}

// Box mean over a (2r+1) square window, mixed with the original by
// weight/256, on the channels of `mask`. Column sums run down the image and a
// row sum runs along each row, so every pixel costs the same whatever r is.
bool box_pass(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_stride, uint8_t* dst,
              int32_t dst_stride, int32_t r, uint32_t weight, int32_t mask) {
    r = std::min(r, kMaxBoxRadius);
    const std::size_t row_len = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    HeapBuffer<uint32_t> columns;
    if (!columns.allocate(row_len)) return false;
    uint32_t* col = columns.data();
    std::fill(col, col + row_len, 0u);
    for_each_tap(h, r, [&](int32_t y, int64_t taps) {
        const uint8_t* s = row_at(src, src_stride, y);
        const uint32_t t = static_cast<uint32_t>(taps);
        for (std::size_t i = 0; i < row_len; ++i) col[i] += t * s[i];
    });
    const uint64_t n = static_cast<uint64_t>(2 * r + 1) * static_cast<uint64_t>(2 * r + 1);
    const uint32_t keep = 256 - weight;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = row_at(src, src_stride, y);
        uint8_t* d = row_at(dst, dst_stride, y);
        for (int32_t c = 0; c < bpp; ++c) {
            if (!(mask & (1 << c))) {
                for (int32_t x = 0; x < w; ++x) d[x * bpp + c] = s[x * bpp + c];
                continue;
            }
            uint64_t sum = 0;
            for_each_tap(w, r, [&](int32_t x, int64_t taps) {
                sum += static_cast<uint64_t>(taps) * col[static_cast<std::size_t>(x) * bpp + c];
            });
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t mean = static_cast<uint32_t>((sum + n / 2) / n);
                const uint32_t orig = s[x * bpp + c];
                d[x * bpp + c] = static_cast<uint8_t>((orig * keep + mean * weight + 128) >> 8);
                sum += col[repeat_edge(x + r + 1, w) * bpp + c];
                sum -= col[repeat_edge(x - r, w) * bpp + c];
            }
        }
        const uint8_t* in = row_at(src, src_stride, repeat_edge(y + r + 1, h));
        const uint8_t* out = row_at(src, src_stride, repeat_edge(y - r, h));
        for (std::size_t i = 0; i < row_len; ++i) col[i] = col[i] + in[i] - out[i];
    }
    return true;
}

// The exact kernel, separable: a vertical pass into a float row, then a
// horizontal pass out of it.
bool gaussian_exact(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_stride, uint8_t* dst,
                    int32_t dst_stride, double sigma, int32_t mask) {
    const int32_t kr = static_cast<int32_t>(std::ceil(sigma * 3.0));
    HeapBuffer<float> kernel_buf, row_buf, acc_buf;
    const std::size_t row_len = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    if (!kernel_buf.allocate(static_cast<std::size_t>(2 * kr + 1)) || !row_buf.allocate(row_len) ||
        !acc_buf.allocate(row_len))
        return false;
    float* kernel = kernel_buf.data() + kr;
    double total = 0.0;
    for (int32_t k = -kr; k <= kr; ++k) total += dmath::exp(-(k * k) / (2.0 * sigma * sigma));
    for (int32_t k = -kr; k <= kr; ++k)
        kernel[k] = static_cast<float>(dmath::exp(-(k * k) / (2.0 * sigma * sigma)) / total);
    float* tmp = row_buf.data();
    for (int32_t y = 0; y < h; ++y) {
        std::fill(tmp, tmp + row_len, 0.0f);
        for (int32_t k = -kr; k <= kr; ++k) {
            const uint8_t* s = row_at(src, src_stride, repeat_edge(y + k, h));
            const float wk = kernel[k];
            for (std::size_t i = 0; i < row_len; ++i) tmp[i] += wk * static_cast<float>(s[i]);
        }
        const uint8_t* s = row_at(src, src_stride, y);
        uint8_t* d = row_at(dst, dst_stride, y);
        // Away from the edges the taps need no clamping: there each value
        // sums its taps in kernel order across the whole inner run at once.
        const int32_t inner_begin = std::min(kr, w), inner_end = std::max(inner_begin, w - kr);
        const std::size_t first = static_cast<std::size_t>(inner_begin) * bpp;
        const std::size_t count = static_cast<std::size_t>(inner_end - inner_begin) * bpp;
        float* acc = acc_buf.data();
        std::fill(acc, acc + count, 0.0f);
        for (int32_t k = -kr; k <= kr && count > 0; ++k) {
            const float wk = kernel[k];
            const float* t = tmp + first + static_cast<std::ptrdiff_t>(k) * bpp;
            for (std::size_t i = 0; i < count; ++i) acc[i] += wk * t[i];
        }
        for (int32_t x = 0; x < w; ++x) {
            const bool inner = x >= inner_begin && x < inner_end;
            for (int32_t c = 0; c < bpp; ++c) {
                if (!(mask & (1 << c))) {
                    d[x * bpp + c] = s[x * bpp + c];
                    continue;
                }
                float sum = 0.0f;
                if (inner) {
                    sum = acc[static_cast<std::size_t>(x - inner_begin) * bpp + c];
                } else {
                    for (int32_t k = -kr; k <= kr; ++k)
                        sum += kernel[k] * tmp[repeat_edge(x + k, w) * bpp + c];
                }
                d[x * bpp + c] = static_cast<uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    return true;
}

}  // namespace

bool blur_image(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                uint8_t* dst, int32_t dst_stride, int32_t amount, int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride)) return false;
    const int32_t a = std::clamp(amount, 0, 100);
    return box_pass(src, width, height, bpp, src_stride, dst, dst_stride, 1,
                    static_cast<uint32_t>(a * 256 / 100), channel_mask);
}

bool blur_more(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
               int32_t src_stride, int32_t dst_stride, int32_t radius, float strength, int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride) || radius < 0) return false;
    if (!(strength > 0.0f) || radius == 0) {
        copy_rows(src, src_stride, dst, dst_stride, width, height, bpp);
        return true;
    }
    const float k = std::min(strength, 1.0f);
    const uint32_t weight = static_cast<uint32_t>(k * 256.0f + 0.5f);
    return box_pass(src, width, height, bpp, src_stride, dst, dst_stride, radius, weight, channel_mask);
}

bool gaussian_blur(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                   uint8_t* dst, int32_t dst_stride, double radius, int32_t channel_mask) {
    if (!valid_pair(src, width, height, bpp, src_stride, dst, dst_stride) || !(radius >= 0.0)) return false;
    if (radius < 3.0) {
        if (radius * 3.0 < 0.5) {  // the kernel is a single tap
            copy_rows(src, src_stride, dst, dst_stride, width, height, bpp);
            return true;
        }
        return gaussian_exact(src, width, height, bpp, src_stride, dst, dst_stride, radius, channel_mask);
    }
    // Three box passes whose variances add up to radius squared: a box of
    // radius b has variance b (b + 1) / 3.
    const double limited = std::min(radius, 2.0 * kMaxBoxRadius);
    const double per_pass = limited * limited / 3.0;
    const int32_t b =
        std::max(1, static_cast<int32_t>(std::lround((std::sqrt(1.0 + 12.0 * per_pass) - 1.0) / 2.0)));
    const std::size_t row_len = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp);
    HeapBuffer<uint8_t> scratch;
    if (!scratch.allocate(row_len * static_cast<std::size_t>(height))) return false;
    const int32_t ts = static_cast<int32_t>(row_len);
    return box_pass(src, width, height, bpp, src_stride, dst, dst_stride, b, 256, channel_mask) &&
           box_pass(dst, width, height, bpp, dst_stride, scratch.data(), ts, b, 256, channel_mask) &&
           box_pass(scratch.data(), width, height, bpp, ts, dst, dst_stride, b, 256, channel_mask);
}

}  // namespace vel::imaging
