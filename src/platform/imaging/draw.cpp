// Solid rectangles and ellipses.
#include "platform/imaging/draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

// A colour packs one channel per 8 bits of a 32-bit value, so more than 4 channels would shift
// past its end. Note that valid_raster takes stride before bpp, the opposite order to this
// function.
bool valid(const uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride) {
    return bpp <= 4 && detail::valid_raster(pixels, w, h, stride, bpp);
}

// Writes the colour over pixels [x0, x1] of one row, mixed by weight/256.
void span(uint8_t* row, int32_t x0, int32_t x1, int32_t bpp, uint32_t colour, uint32_t weight) {
    // Both ends are included and must already be clipped to the row; x1 below x0 writes nothing.
    for (int32_t x = x0; x <= x1; ++x) {
        uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * bpp;
        for (int32_t c = 0; c < bpp; ++c) {
            const uint32_t v = (colour >> (8 * c)) & 255u;
            // Weight 256 stores the colour exactly. Below that, 128 is added to round: 200 over
            // 100 at weight 64 is (12800 + 19200 + 128) >> 8 = 125.
            p[c] = weight >= 256 ? static_cast<uint8_t>(v)
                                 : static_cast<uint8_t>((v * weight + p[c] * (256 - weight) + 128) >> 8);
        }
    }
}

}  // namespace

// Clips the inclusive rectangle to the raster, then fills it row by row through span. In a raster
// 10 wide, left 7 and right 20 fill columns 7 to 9.
bool fill_solid_rect(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                     const PixelRect& rect, uint32_t colour) {
    if (!valid(pixels, width, height, bpp, stride)) return false;
    const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, width - 1);
    const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, height - 1);
    // The test on x0 and x1 ends the loop at once when clipping leaves no columns.
    for (int32_t y = y0; y <= y1 && x0 <= x1; ++y)
        span(pixels + static_cast<std::ptrdiff_t>(y) * stride, x0, x1, bpp, colour, 256);
    return true;
}

bool fill_ellipse(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  uint32_t colour, int32_t cx, int32_t cy, int32_t rx, int32_t ry, double opacity) {
    if (!valid(pixels, width, height, bpp, stride) || rx < 0 || ry < 0) return false;
    // Written as a negated comparison so that NaN also draws nothing.
    if (!(opacity > 0.0)) return true;
    // Opacity becomes a weight of 0 to 256, rounded to nearest: 0.3 gives 77.3, so 77.
    const uint32_t weight = opacity >= 1.0 ? 256u : static_cast<uint32_t>(opacity * 256.0 + 0.5);
    // `b` divides below, so a radius of 0 counts as 1 here.
    const double a = std::max(rx, 1), b = std::max(ry, 1);
    // Wide arithmetic: centres and radii come from the host unchecked.
    const int64_t y0 = std::max<int64_t>(int64_t{cy} - ry, 0),
                  y1 = std::min<int64_t>(int64_t{cy} + ry, height - 1);
    for (int64_t y = y0; y <= y1; ++y) {
        // Half the chord of this row: the pixels whose centre is inside.
        const double dy = static_cast<double>(y - cy) / b;
        // The max keeps a rounding error at the top or bottom row from passing a negative number
        // to sqrt.
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        // The small addend keeps a chord that should be whole from being cut one pixel short. With
        // both radii 5, a row 3 away from the centre has half chord 4, which may compute as
        // slightly less.
        const int64_t reach = static_cast<int64_t>(std::floor(half + 1e-9));
        uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        const int64_t l = std::max<int64_t>(cx - reach, 0), r = std::min<int64_t>(cx + reach, width - 1);
        if (l <= r) span(row, static_cast<int32_t>(l), static_cast<int32_t>(r), bpp, colour, weight);
    }
    return true;
}

// Clips like fill_solid_rect and weighs like fill_ellipse. The raster is checked first, so an
// invalid one fails even at opacity 0.
bool fill_transparent_rect(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                           const PixelRect& rect, uint32_t colour, double opacity) {
    if (!valid(pixels, width, height, bpp, stride)) return false;
    if (!(opacity > 0.0)) return true;
    const uint32_t weight = opacity >= 1.0 ? 256u : static_cast<uint32_t>(opacity * 256.0 + 0.5);
    const int32_t x0 = std::max(rect.left, 0), x1 = std::min(rect.right, width - 1);
    const int32_t y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, height - 1);
    for (int32_t y = y0; y <= y1 && x0 <= x1; ++y)
        span(pixels + static_cast<std::ptrdiff_t>(y) * stride, x0, x1, bpp, colour, weight);
    return true;
}

namespace {

constexpr int32_t kSub = 4;  // samples per pixel along each axis

// Mixes the colour into one pixel by k / 255.
void mix(uint8_t* p, int32_t bpp, uint32_t colour, uint32_t k) {
    // `k` must not exceed 255, or 255 - k would wrap. At 255 the result is exactly the colour, at
    // 0 the old value.
    for (int32_t c = 0; c < bpp; ++c) {
        const uint32_t v = (colour >> (8 * c)) & 255u;
        p[c] = static_cast<uint8_t>((v * k + p[c] * (255u - k) + 127u) / 255u);
    }
}

// Counts, for each pixel, how many of its 16 sample points fall inside the ellipse, and mixes the
// colour by that share. It checks neither raster nor radii and relies on draw_ellipse having done
// so.
bool smooth_ellipse(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                    uint32_t colour, int32_t cx, int32_t cy, int32_t rx, int32_t ry, double opacity) {
    const double a = std::max(rx, 1), b = std::max(ry, 1);
    const double mx = cx + 0.5, my = cy + 0.5;
    const uint32_t scale = opacity >= 1.0 ? 256u : static_cast<uint32_t>(opacity * 256.0 + 0.5);
    // The extra row on each side matters when ry is 0: `b` is then 1 and the ellipse spans cy -
    // 0.5 to cy + 1.5, touching rows cy - 1 to cy + 1.
    const int64_t y0 = std::max<int64_t>(int64_t{cy} - ry - 1, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{cy} + ry + 1, height - 1);
    double half[kSub];
    for (int64_t y = y0; y <= y1; ++y) {
        // Half chords of the sample rows inside this pixel row.
        double widest = -1.0, narrowest = 1e300;
        for (int32_t k = 0; k < kSub; ++k) {
            const double sy = (static_cast<double>(y) + (k + 0.5) / kSub - my) / b;
            const double q = 1.0 - sy * sy;
            // -1 marks a sample row that misses the ellipse. `narrowest` then turns negative too,
            // which disables the shortcut below.
            half[k] = q >= 0.0 ? a * std::sqrt(q) : -1.0;
            widest = std::max(widest, half[k]);
            narrowest = std::min(narrowest, half[k]);
        }
        if (widest < 0.0) continue;
        const int64_t l = std::max<int64_t>(static_cast<int64_t>(std::floor(mx - widest)), 0);
        const int64_t r = std::min<int64_t>(static_cast<int64_t>(std::floor(mx + widest)), width - 1);
        uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int64_t x = l; x <= r; ++x) {
            int32_t covered = 0;
            // A pixel lying wholly within the shortest of the four chords has all its samples
            // inside, so counting them is skipped without changing the result.
            if (narrowest >= 0.0 && static_cast<double>(x) >= mx - narrowest &&
                static_cast<double>(x) + 1.0 <= mx + narrowest) {
                covered = kSub * kSub;
            } else {
                for (int32_t k = 0; k < kSub; ++k) {
                    if (half[k] < 0.0) continue;
                    for (int32_t i = 0; i < kSub; ++i) {
                        const double sx = static_cast<double>(x) + (i + 0.5) / kSub - mx;
                        if (std::fabs(sx) <= half[k]) ++covered;
                    }
                }
            }
            if (covered == 0) continue;
            // Evaluated left to right in integers: 8 samples at opacity 0.5 give 8 * 255 / 16 =
            // 127, then 127 * 128 / 256 = 63. Full cover at full opacity gives 255, the most mix
            // accepts.
            const uint32_t k = static_cast<uint32_t>(covered) * 255u / (kSub * kSub) * scale / 256u;
            mix(row + static_cast<std::ptrdiff_t>(x) * bpp, bpp, colour, k);
        }
    }
    return true;
}

}  // namespace

bool draw_ellipse(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  uint32_t colour, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t filled,
                  double opacity, int32_t mode) {
    // Checked ahead of `filled`, so bad arguments fail even when nothing would be drawn.
    if (!valid(pixels, width, height, bpp, stride) || rx < 0 || ry < 0) return false;
    if (!filled || !(opacity > 0.0)) return true;
    if (mode == 4) return smooth_ellipse(pixels, width, height, bpp, stride, colour, cx, cy, rx, ry, opacity);
    return fill_ellipse(pixels, width, height, bpp, stride, colour, cx, cy, rx, ry, opacity);
}

}  // namespace vel::imaging
