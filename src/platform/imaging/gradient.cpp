// Linear and radial gradients over a stop table.
#include "platform/imaging/gradient.h"

#include <cmath>
#include <cstddef>

#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

constexpr int32_t kMaxStops = 16;

// Guarantees what shade() relies on: at least one stop, so the first and last positions can be
// read, and finite positions that never descend. Equal neighbours are allowed and make a hard
// colour edge.
bool valid_stops(const uint8_t* colours, const double* positions, int32_t count) {
    if (!colours || !positions || count < 1 || count > kMaxStops) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(positions[i])) return false;
        if (i > 0 && positions[i] < positions[i - 1]) return false;
    }
    return true;
}

// The stop colour in pixel channel order R, G, B, T.
inline double stop_channel(const uint8_t* colours, int32_t stop, int32_t c) {
    // Exchanges the first and third bytes: a stop stored as 10, 20, 30, 40 reads as 30, 20, 10, 40
    // for channels 0 to 3.
    static constexpr int32_t kByte[4] = {2, 1, 0, 3};
    return colours[stop * 4 + kByte[c]];
}

// Writes the colour at percentage `p` into one pixel.
void shade(uint8_t* px, int32_t bpp, double p, const uint8_t* colours, const double* positions, int32_t count,
           uint32_t weight) {
    int32_t lo = 0, hi = 0;
    double f = 0.0;
    // The negated comparisons also catch a p that is not a number, which takes the first stop
    // instead of reaching the search.
    if (!(p > positions[0])) {
        lo = hi = 0;
    } else if (!(p < positions[count - 1])) {
        lo = hi = count - 1;
    } else {
        // Here p lies strictly between the first and last positions, so there are at least two
        // stops. The search passes every position up to and including p: with stops at 0, 50, 50,
        // 100 and p = 50 it ends at hi = 3, lo = 2, f = 0, so the later of the two equal stops
        // gives the colour.
        hi = 1;
        while (hi < count - 1 && positions[hi] <= p) ++hi;
        lo = hi - 1;
        const double span = positions[hi] - positions[lo];
        f = span > 0.0 ? (p - positions[lo]) / span : 1.0;
    }
    for (int32_t c = 0; c < bpp; ++c) {
        const double c0 = stop_channel(colours, lo, c);
        const double c1 = stop_channel(colours, hi, c);
        // Adding 0.5 before the cut to an integer rounds to nearest: 200 to 100 at f = 0.25 gives
        // 175.
        const auto v = static_cast<uint32_t>(c0 + (c1 - c0) * f + 0.5);
        // Below 256 the new value and the old pixel are mixed in 8-bit fixed point: v = 200 over
        // 100 at weight 128 is (25600 + 12800 + 128) >> 8 = 150. The weights add up to 256, so the
        // result fits a byte.
        px[c] = weight >= 256 ? static_cast<uint8_t>(v)
                              : static_cast<uint8_t>((v * weight + px[c] * (256 - weight) + 128) >> 8);
    }
}

// Turns opacity into a weight of 0 to 256, 0.5 becoming 128. Callers must drop opacities that are
// not positive first, since a negative value has no valid conversion to unsigned.
uint32_t weight_of(double opacity) {
    return opacity >= 1.0 ? 256u : static_cast<uint32_t>(opacity * 256.0 + 0.5);
}

}  // namespace

bool gradient_linear(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride, double x0,
                     double y0, double x1, double y1, const uint8_t* colours, const double* positions,
                     int32_t count, int32_t mode, double opacity) {
    if (bpp < 1 || bpp > 4 || mode != 1 || !detail::valid_raster(pixels, width, height, stride, bpp) ||
        !valid_stops(colours, positions, count) || !std::isfinite(x0) || !std::isfinite(y0) ||
        !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    // Zero, negative or NaN opacity succeeds and leaves the pixels alone, but only after the other
    // arguments have passed their checks.
    if (!(opacity > 0.0)) return true;
    const uint32_t weight = weight_of(opacity);
    const double dx = x1 - x0, dy = y1 - y0;
    // The dot product with the line's direction over its squared length gives the share of the way
    // without a square root. From (0, 0) to (10, 0), pixel x = 5 gives 50 / 100, so 50 %, on every
    // row.
    const double length2 = dx * dx + dy * dy;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* px = pixels + detail::offset(y, stride);
        for (int32_t x = 0; x < width; ++x, px += bpp) {
            // A line of no length puts every pixel at its end.
            const double p = length2 > 0.0 ? ((x - x0) * dx + (y - y0) * dy) / length2 * 100.0 : 100.0;
            shade(px, bpp, p, colours, positions, count, weight);
        }
    }
    return true;
}

bool gradient_radial(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                     double radius, double cx, double cy, const uint8_t* colours, const double* positions,
                     int32_t count, int32_t mode, double opacity) {
    if (bpp < 1 || bpp > 4 || mode != 0 || !detail::valid_raster(pixels, width, height, stride, bpp) ||
        !valid_stops(colours, positions, count) || !std::isfinite(radius) || !std::isfinite(cx) ||
        !std::isfinite(cy))
        return false;
    if (!(opacity > 0.0)) return true;
    const uint32_t weight = weight_of(opacity);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* px = pixels + detail::offset(y, stride);
        // Constant along the row, so it is worked out once. With radius 100, a pixel 30 right of
        // and 40 below the centre is 50 away and takes the colour at 50 %.
        const double ry = y - cy;
        for (int32_t x = 0; x < width; ++x, px += bpp) {
            const double rx = x - cx;
            const double p = radius > 0.0 ? std::sqrt(rx * rx + ry * ry) / radius * 100.0 : 100.0;
            shade(px, bpp, p, colours, positions, count, weight);
        }
    }
    return true;
}

}  // namespace vel::imaging
