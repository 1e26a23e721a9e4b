// Painterly kernels: oil paint, watercolour tint and gauzy soft focus.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/artistic.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/edges.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/noise.h"

namespace vel::imaging {

using detail::repeat_edge;

namespace {

// Checks both rasters at the same width and height with 3 bytes per pixel, so the kernels below
// can walk source and destination with one set of coordinates.
bool rgb_pair(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, const uint8_t* dst,
              int32_t dst_stride) {
    return detail::valid_raster(src, w, h, src_stride, 3) && detail::valid_raster(dst, w, h, dst_stride, 3);
}

// The weights 77, 150 and 29 add up to 256, so white gives (255 * 256 + 128) >> 8 = 255 and the
// result stays within 0..255. OilHistogram::add relies on that range to keep its bin index below
// `levels`.
inline uint32_t luma(const uint8_t* p) {
    return (77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8;
}

// Mixes `effect` over `original` by m/256, in place in `effect`.
void mix_rows(const uint8_t* original, int32_t src_stride, uint8_t* effect, int32_t dst_stride, int32_t w,
              int32_t h, uint32_t m) {
    // m runs from 0 to 256. At 0 the source comes back exactly, at 256 the effect is left as it
    // is. With s = 100, d = 200 and m = 64 the result is (19200 + 12800 + 128) >> 8 = 125.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = original + detail::offset(y, src_stride);
        uint8_t* d = effect + detail::offset(y, dst_stride);
        for (int32_t i = 0; i < w * 3; ++i)
            d[i] = static_cast<uint8_t>((s[i] * (256u - m) + d[i] * m + 128u) >> 8);
    }
}

uint32_t mix_weight(double mix) {
    // std::clamp lets a NaN through, and converting one to an integer is undefined, so the kernels
    // reject a NaN mix before they get here. Inside the range the product is truncated: 0.5 gives
    // 128 and 1.0 gives the full 256.
    return static_cast<uint32_t>(std::clamp(mix, 0.0, 1.0) * 256.0);
}

// One window of the oil-paint histogram: per bin a count and the colour sums
// of the pixels in it, one set per keyed channel.
struct OilHistogram {
    int32_t levels = 1;
    int32_t keys = 1;  // 1: one brightness key; 3: one key per channel
    uint32_t* count = nullptr;
    uint32_t* sum = nullptr;  // keys == 1: three sums per bin; keys == 3: one per bin and channel

    void clear() {
        // Counts take levels * keys entries, but sums take levels * 3 in both layouts: three
        // colours for each brightness bin, or one sum for each bin of three channels.
        std::memset(count, 0, sizeof(uint32_t) * static_cast<std::size_t>(levels * keys));
        std::memset(sum, 0, sizeof(uint32_t) * static_cast<std::size_t>(levels * 3));
    }
    void add(const uint8_t* p, int32_t sign) {
        // A sign of -1 becomes 0xFFFFFFFF, and adding it or its multiples modulo 2^32 subtracts. A
        // pixel taken out with -1 therefore cancels exactly what it put in with +1, as long as
        // both calls see the same pixel bytes.
        const uint32_t u = static_cast<uint32_t>(sign);
        if (keys == 1) {
            // Scales 0..255 down to 0..levels - 1: with 8 levels a luma of 200 falls in bin 1600
            // >> 8 = 6.
            const uint32_t bin = luma(p) * static_cast<uint32_t>(levels) >> 8;
            count[bin] += u;
            for (int32_t c = 0; c < 3; ++c) sum[bin * 3 + static_cast<uint32_t>(c)] += u * p[c];
        } else {
            for (int32_t c = 0; c < 3; ++c) {
                // Each channel owns a run of `levels` bins, so the channels vote independently and
                // the output may combine colours that no single source pixel had.
                const std::size_t bin = static_cast<std::size_t>(c) * static_cast<std::size_t>(levels) +
                                        (static_cast<uint32_t>(p[c]) * static_cast<uint32_t>(levels) >> 8);
                count[bin] += u;
                sum[bin] += u * p[c];
            }
        }
    }
    // The mean of the fullest bin (the darker bin on ties).
    void write(uint8_t* out) const {
        for (int32_t k = 0; k < keys; ++k) {
            const uint32_t* cnt = count + k * levels;
            int32_t best = 0;
            // The strict comparison keeps the lower bin when counts are equal.
            for (int32_t b = 1; b < levels; ++b)
                if (cnt[b] > cnt[best]) best = b;
            // The floor of 1 keeps the division defined even for an empty histogram. Adding n / 2
            // before dividing rounds the mean to nearest.
            const uint32_t n = cnt[best] ? cnt[best] : 1;
            if (keys == 1) {
                for (int32_t c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>((sum[best * 3 + c] + n / 2) / n);
            } else {
                out[k] = static_cast<uint8_t>((sum[k * levels + best] + n / 2) / n);
            }
        }
    }
};

}  // namespace

bool oil_paint_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                   int32_t dst_stride, int32_t radius, int32_t levels, int32_t flags) {
    if (!rgb_pair(src, width, height, src_stride, dst, dst_stride) || radius < 0) return false;
    // Capping the radius at 64 limits the window to 129 * 129 = 16641 pixels, so a colour sum
    // reaches at most 16641 * 255 = 4243455 and fits 32 bits easily.
    const int32_t r = std::min(radius, 64);
    OilHistogram hist;
    hist.levels = std::clamp(levels, 1, 256);
    hist.keys = (flags & 2) ? 3 : 1;
    HeapBuffer<uint32_t> counts, sums;
    HeapBuffer<int32_t> reach;
    if (!counts.allocate(static_cast<std::size_t>(hist.levels * hist.keys)) ||
        !sums.allocate(static_cast<std::size_t>(hist.levels * 3)) ||
        !reach.allocate(static_cast<std::size_t>(2 * r + 1)))
        return false;
    hist.count = counts.data();
    hist.sum = sums.data();
    // Half-width of the window on each row offset: the square, or the disc.
    for (int32_t dy = -r; dy <= r; ++dy) {
        // For the disc the half-width grows while the next column still lies within the radius.
        // With r = 2 the rows dy = -2..2 get half-widths 0, 1, 2, 1, 0.
        int32_t hw = r;
        if (flags & 1) {
            hw = 0;
            while ((hw + 1) * (hw + 1) + dy * dy <= r * r) ++hw;
        }
        reach[static_cast<std::size_t>(dy + r)] = hw;
    }
    // Coordinates outside the picture repeat its edge. Adding and removing both go through this
    // lambda, so an edge pixel counted several times is also taken out that many times.
    auto pixel = [&](int32_t x, int32_t y) {
        return src + detail::offset(repeat_edge(y, height), src_stride) +
               static_cast<std::size_t>(repeat_edge(x, width)) * 3;
    };
    for (int32_t y = 0; y < height; ++y) {
        // The histogram is built afresh at the left end of every row and only slides along x. The
        // source must stay unchanged meanwhile, because rows already painted are still read by the
        // windows of later rows.
        hist.clear();
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int32_t hw = reach[static_cast<std::size_t>(dy + r)];
            for (int32_t dx = -hw; dx <= hw; ++dx) hist.add(pixel(dx, y + dy), 1);
        }
        uint8_t* d = dst + detail::offset(y, dst_stride);
        for (int32_t x = 0;; ++x) {
            hist.write(d + static_cast<std::size_t>(x) * 3);
            // Leaves after the last pixel is written, before a slide that no output would use.
            if (x + 1 >= width) break;
            // Slide: each row of the window loses its left pixel and gains one on the right.
            for (int32_t dy = -r; dy <= r; ++dy) {
                const int32_t hw = reach[static_cast<std::size_t>(dy + r)];
                hist.add(pixel(x - hw, y + dy), -1);
                hist.add(pixel(x + 1 + hw, y + dy), 1);
            }
        }
    }
    return true;
}

bool watercolor_tint_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                         int32_t dst_stride, double mix, int32_t flags) {
    if (!rgb_pair(src, width, height, src_stride, dst, dst_stride) || !(mix == mix)) return false;
    // The wash: a box-smoothed copy, so the colour flattens into pools.
    if (!blur_more(src, width, height, dst, 3, src_stride, dst_stride, 2, 1.0f, 7)) return false;
    // Flag 1 triples the darkening at edges; flag 2, tested further down, adds the paper grain.
    const int32_t edge_gain = (flags & 1) ? 3 : 1;
    for (int32_t y = 0; y < height; ++y) {
        // The contrast is measured on the source, since dst already holds the wash and is being
        // overwritten pixel by pixel.
        const uint8_t* up = src + detail::offset(repeat_edge(y - 1, height), src_stride);
        const uint8_t* mid = src + detail::offset(y, src_stride);
        const uint8_t* down = src + detail::offset(repeat_edge(y + 1, height), src_stride);
        uint8_t* d = dst + detail::offset(y, dst_stride);
        for (int32_t x = 0; x < width; ++x, d += 3) {
            const std::size_t l = static_cast<std::size_t>(repeat_edge(x - 1, width)) * 3;
            const std::size_t r = static_cast<std::size_t>(repeat_edge(x + 1, width)) * 3;
            const int32_t gx = static_cast<int32_t>(luma(mid + r)) - static_cast<int32_t>(luma(mid + l));
            const int32_t gy = static_cast<int32_t>(luma(down + static_cast<std::size_t>(x) * 3)) -
                               static_cast<int32_t>(luma(up + static_cast<std::size_t>(x) * 3));
            // Pigment pools at the wash's edges: darken by the local contrast.
            const int32_t edge = std::min(255, (std::abs(gx) + std::abs(gy)) * edge_gain / 2);
            // The low four bits of the position hash give 0..15, shifted to -8..7. The hash
            // depends only on x and y under a fixed seed, so repeated runs give the same grain,
            // and one value serves all three channels to keep it neutral.
            int32_t grain = 0;
            if (flags & 2)
                grain = static_cast<int32_t>(noise::hash(noise::kDefaultSeed, static_cast<uint32_t>(x),
                                                         static_cast<uint32_t>(y)) &
                                             15u) -
                        8;
            for (int32_t c = 0; c < 3; ++c) {
                // Lighter: a quarter of the way to the paper's white.
                const int32_t wash = d[c] + (255 - d[c]) / 4;
                // Even the strongest edge, 255, takes away only 255/400 of the wash. For a
                // smoothed value of 100 the wash is 100 + 155 / 4 = 138, and an edge of 200 lowers
                // it by 69 to 69. Grain can push the value out of range, hence the clamp.
                const int32_t v = wash - wash * edge / 400 + grain;
                d[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    mix_rows(src, src_stride, dst, dst_stride, width, height, mix_weight(mix));
    return true;
}

bool gauzy_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
               int32_t dst_stride, double size, double glow, double mix, int32_t mode) {
    if (!rgb_pair(src, width, height, src_stride, dst, dst_stride) || !(size == size) || !(glow == glow) ||
        !(mix == mix))
        return false;
    // Size 0..1 maps to a sigma of 0.5..10, so even size 0 blurs a little.
    const double sigma = 0.5 + std::clamp(size, 0.0, 1.0) * 9.5;
    if (!gaussian_blur(src, width, height, 3, src_stride, dst, dst_stride, sigma, 7)) return false;
    // At full glow the weight is 128 of 256, which lifts the blur halfway to white and no further.
    const uint32_t g = static_cast<uint32_t>(std::clamp(glow, 0.0, 1.0) * 128.0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + detail::offset(y, src_stride);
        uint8_t* d = dst + detail::offset(y, dst_stride);
        for (int32_t i = 0; i < width * 3; ++i) {
            // The glow lifts the blurred light toward white before it bleeds back in.
            const uint32_t b = d[i] + (((255u - d[i]) * g) >> 8);
            const uint32_t c = s[i];
            // Mode 0 screens the two layers and can only lighten the source; any other mode
            // multiplies and can only darken it. For c = 100 and b = 200, screen gives 255 - 155 *
            // 55 / 255 = 222 and multiply gives 78.
            const uint32_t blended = mode == 0 ? 255u - (255u - c) * (255u - b) / 255u : c * b / 255u;
            d[i] = static_cast<uint8_t>(blended);
        }
    }
    mix_rows(src, src_stride, dst, dst_stride, width, height, mix_weight(mix));
    return true;
}

}  // namespace vel::imaging
