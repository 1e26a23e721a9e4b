/*
 * Turns a raster about its centre by walking the destination and pulling each pixel from the
 * source, so the result has no holes. The caller first asks rotated_size for the output
 * dimensions, provides a buffer of that size, and then hands both to rotate. Arguments are checked
 * before the first write, so a false return leaves the destination as it was. No state is kept
 * between the calls.
 */
#include "platform/imaging/rotate.h"

#include <cmath>

#include "platform/imaging/codecs.h"

namespace vel::imaging {

// Projects both sides onto the axes with absolute cosine and sine, so the quadrant of the angle
// does not matter. A 100 x 50 picture turned by 45 degrees gives 150 * 0.7071 = 106.07 both ways,
// hence 106 x 106.
void rotated_size(float radians, int32_t width, int32_t height, int32_t& out_width, int32_t& out_height) {
    out_width = out_height = 0;
    if (width <= 0 || height <= 0 || !std::isfinite(radians)) return;
    const double c = std::fabs(std::cos(static_cast<double>(radians)));
    const double s = std::fabs(std::sin(static_cast<double>(radians)));
    const double w = width * c + height * s;
    const double h = width * s + height * c;
    const int32_t ow = static_cast<int32_t>(w + 0.5);
    const int32_t oh = static_cast<int32_t>(h + 0.5);
    out_width = ow < 1 ? 1 : ow;
    out_height = oh < 1 ? 1 : oh;
    // A size turned down here comes back as 0 x 0, which rotate refuses.
    if (!acceptable_size(out_width, out_height)) out_width = out_height = 0;
}

bool rotate(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride, uint8_t* dst,
            int32_t out_width, int32_t out_height, int32_t dst_stride, std::size_t dst_bytes, float radians,
            int32_t mode) {
    if (!src || !dst || width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0 || bpp < 1 ||
        bpp > 8 || src_stride < width * bpp || dst_stride < out_width * bpp || !std::isfinite(radians))
        return false;
    // The last row needs only its pixels, not a full stride: 10 x 4 at 3 bytes with stride 32
    // needs 3 * 32 + 30 = 126 bytes.
    if (static_cast<std::size_t>(dst_stride) * static_cast<std::size_t>(out_height - 1) +
            static_cast<std::size_t>(out_width) * static_cast<std::size_t>(bpp) >
        dst_bytes)
        return false;
    const double c = std::cos(static_cast<double>(radians));
    const double s = std::sin(static_cast<double>(radians));
    const double scx = width / 2.0, scy = height / 2.0;
    const double dcx = out_width / 2.0, dcy = out_height / 2.0;
    for (int32_t y = 0; y < out_height; ++y) {
        uint8_t* d = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(dst_stride);
        // Offsets are measured between pixel centres, hence the 0.5. At angle 0 with equal sizes,
        // sx becomes x + 0.5 and its floor is x again.
        const double ry = y + 0.5 - dcy;
        for (int32_t x = 0; x < out_width; ++x, d += bpp) {
            const double rx = x + 0.5 - dcx;
            // Inverse of a counter-clockwise turn on a picture whose y grows downward.
            const double sx = rx * c - ry * s + scx;
            const double sy = rx * s + ry * c + scy;
            if (mode == 2) {
                // Moves from pixel centres to sample indices: sx = 3.5 gives fx = 3 and ax = 0, so
                // column 3 takes the full weight.
                const double fx = sx - 0.5, fy = sy - 0.5;
                const double x0 = std::floor(fx), y0 = std::floor(fy);
                // Index -1 is let through because its right or lower neighbour may still lie
                // inside.
                if (x0 < -1 || y0 < -1 || x0 >= width || y0 >= height) continue;
                const double ax = fx - x0, ay = fy - y0;
                const int32_t ix = static_cast<int32_t>(x0), iy = static_cast<int32_t>(y0);
                for (int32_t ch = 0; ch < bpp; ++ch) {
                    double acc = 0;
                    for (int32_t k = 0; k < 4; ++k) {
                        const int32_t px = ix + (k & 1), py = iy + (k >> 1);
                        // A neighbour outside adds nothing and the weights are not rescaled. With
                        // fx = -0.25, column 0 weighs 0.75, so a value of 200 becomes 150.
                        if (px < 0 || py < 0 || px >= width || py >= height) continue;
                        const double wgt = ((k & 1) ? ax : 1 - ax) * ((k >> 1) ? ay : 1 - ay);
                        acc += wgt * src[static_cast<std::size_t>(py) * static_cast<std::size_t>(src_stride) +
                                         static_cast<std::size_t>(px) * static_cast<std::size_t>(bpp) +
                                         static_cast<std::size_t>(ch)];
                    }
                    d[ch] = static_cast<uint8_t>(acc + 0.5 > 255 ? 255 : acc + 0.5);
                }
            } else {
                const double fx = std::floor(sx), fy = std::floor(sy);
                // Testing the floored value matters: -0.3 becomes -1 and is skipped, where a plain
                // cast would give column 0.
                if (fx < 0 || fy < 0 || fx >= width || fy >= height) continue;
                const uint8_t* p = src + static_cast<std::size_t>(fy) * static_cast<std::size_t>(src_stride) +
                                   static_cast<std::size_t>(fx) * static_cast<std::size_t>(bpp);
                for (int32_t ch = 0; ch < bpp; ++ch) d[ch] = p[ch];
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
