/*
 * Blurs by averaging samples taken along a path through each pixel. The path is worked out once as
 * a table of steps, whose meaning depends on the mode, and each pixel then applies that table to
 * its own position. add_sample reads the source between pixels and adds weighted channel values to
 * an accumulator, which is finally divided by the total weight. Neighbours are read from the
 * source while the destination is being written, so the two blocks must not overlap.
 */
#include "platform/imaging/motion_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds the bilinear sample at (fx, fy), in 1/256 steps, to acc.
inline void add_sample(const uint8_t* src, int32_t w, int32_t h, int32_t stride, int32_t bpp, double fx,
                       double fy, uint64_t* acc) {
    // Clamping first repeats the edge pixels and keeps the casts in range.
    fx = std::clamp(fx, 0.0, static_cast<double>(w - 1));
    fy = std::clamp(fy, 0.0, static_cast<double>(h - 1));
    const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
    const int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const uint32_t ax = static_cast<uint32_t>((fx - x0) * 256.0),
                   ay = static_cast<uint32_t>((fy - y0) * 256.0);
    const uint8_t* r0 = src + detail::offset(y0, stride);
    const uint8_t* r1 = src + detail::offset(y1, stride);
    for (int32_t c = 0; c < bpp; ++c) {
        // At x 2.25 the weights are 192 and 64. One sample's weights total 65536, so it fits 32
        // bits, but the sum over many samples needs the 64 bits of acc.
        const uint32_t top = r0[x0 * bpp + c] * (256 - ax) + r0[x1 * bpp + c] * ax;
        const uint32_t bottom = r1[x0 * bpp + c] * (256 - ax) + r1[x1 * bpp + c] * ax;
        acc[c] += top * (256 - ay) + bottom * ay;
    }
}

}  // namespace

bool motion_blur(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, int32_t bpp, double angle, double length, int32_t samples,
                 int32_t mode) {
    if (bpp > 8 || !detail::valid_raster(src, w, h, src_stride, bpp) ||
        !detail::valid_raster(dst, w, h, dst_stride, bpp) || mode < 0 || mode > 2 || !std::isfinite(angle) ||
        !std::isfinite(length))
        return false;
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    if (length == 0.0) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dst + detail::offset(y, dst_stride), src + detail::offset(y, src_stride), row);
        return true;
    }
    // At least 2, because the step loop divides by n - 1.
    const int32_t n = std::clamp(samples, 2, 1000);
    // The path's steps: offsets (mode 0), rotations (1) or scales (2).
    HeapBuffer<double> steps;
    // Allocated before dst is touched, so a failure stores nothing.
    if (!steps.allocate(static_cast<std::size_t>(n) * 2)) return false;
    double* a = steps.data();
    const double len = std::clamp(length, -100000.0, 100000.0);
    for (int32_t i = 0; i < n; ++i) {
        // Five samples give -0.5, -0.25, 0, 0.25 and 0.5; in mode 0 a length of 10 at angle 0 then
        // shifts x by -5, -2.5, 0, 2.5 and 5.
        const double t = static_cast<double>(i) / (n - 1) - 0.5;  // -0.5 .. 0.5
        if (mode == 0) {
            const double rad = angle * kPi / 180.0;
            a[2 * i] = t * len * dmath::cos(rad);
            a[2 * i + 1] = t * len * dmath::sin(rad);
        } else if (mode == 1) {
            const double rad = t * len * kPi / 180.0;
            a[2 * i] = dmath::cos(rad);
            a[2 * i + 1] = dmath::sin(rad);
        } else {
            // A length of 50 runs from scale 0.75 to 1.25.
            a[2 * i] = 1.0 + t * len * 0.01;
            a[2 * i + 1] = 0.0;
        }
    }
    // The centre is in pixel indices: a width of 4 gives 1.5, between the two middle pixels.
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    // The full weight of n samples; adding half of it before the division rounds to nearest.
    const uint64_t total = static_cast<uint64_t>(n) * 65536u;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = dst + detail::offset(y, dst_stride);
        for (int32_t x = 0; x < w; ++x) {
            // Eight slots match the bpp limit checked on entry.
            uint64_t acc[8] = {};
            for (int32_t i = 0; i < n; ++i) {
                double fx, fy;
                if (mode == 0) {
                    fx = x + a[2 * i];
                    fy = y + a[2 * i + 1];
                } else if (mode == 1) {
                    const double dx = x - cx, dy = y - cy;
                    fx = cx + dx * a[2 * i] - dy * a[2 * i + 1];
                    fy = cy + dx * a[2 * i + 1] + dy * a[2 * i];
                } else {
                    fx = cx + (x - cx) * a[2 * i];
                    fy = cy + (y - cy) * a[2 * i];
                }
                add_sample(src, w, h, src_stride, bpp, fx, fy, acc);
            }
            for (int32_t c = 0; c < bpp; ++c)
                d[x * bpp + c] = static_cast<uint8_t>((acc[c] + total / 2) / total);
        }
    }
    return true;
}

}  // namespace vel::imaging
