/*
 * Builds two effects on a blurred one-byte-per-pixel plane. contrast_mask blurs the inverted
 * brightness and uses it to adjust the colours in place. drop_shadow shifts and blurs the alpha
 * channel, then composes shadow and shape into a newly allocated image. That image passes to the
 * caller, who gives it back through release_image.
 */
#include "platform/imaging/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/adjust.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/levels.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

bool contrast_mask(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t sharpen,
                   double radius, int32_t) {
    // Written as a negated comparison so that NaN is refused along with negative radii.
    if ((bpp != 3 && bpp != 4) || !detail::valid_raster(px, w, h, stride, bpp) || !(radius >= 0.0) ||
        !std::isfinite(radius))
        return false;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    HeapBuffer<uint8_t> inverse, mask;
    // The planes, the blur and the table all come before the first write to px, so a false return
    // leaves the picture unchanged.
    if (!inverse.allocate(n) || !mask.allocate(n)) return false;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = px + detail::offset(y, stride);
        uint8_t* m = inverse.data() + static_cast<std::size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x, p += bpp) m[x] = static_cast<uint8_t>(255 - luma8(p[0], p[1], p[2]));
    }
    if (!gaussian_blur(inverse.data(), w, h, 1, w, mask.data(), w, radius, 1)) return false;
    // Soft light of the mask over each colour: (1 - 2m) c^2 + 2 m c on 0..1.
    HeapBuffer<uint8_t> lut;
    if (!lut.allocate(65536)) return false;
    // Each table row belongs to one mask value, each column to a colour. A colour of 128 becomes
    // 192 under mask 255 and 64 under mask 0, so dark surroundings are lifted and bright ones
    // lowered.
    for (int32_t m = 0; m < 256; ++m)
        for (int32_t c = 0; c < 256; ++c) {
            const double cm = m / 255.0, cc = c / 255.0;
            const double v = ((1.0 - 2.0 * cm) * cc * cc + 2.0 * cm * cc) * 255.0;
            lut[static_cast<std::size_t>(m) * 256 + c] =
                static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
        }
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = px + detail::offset(y, stride);
        const uint8_t* m = mask.data() + static_cast<std::size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x, p += bpp) {
            const uint8_t* row = lut.data() + static_cast<std::size_t>(m[x]) * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
    }
    if (sharpen & 0xFF) {
        HeapBuffer<uint8_t> copy;
        const std::size_t row = static_cast<std::size_t>(w) * bpp;
        // The mask is already applied to px by now, so a shortage of memory only skips the
        // sharpening.
        if (!copy.allocate(row * static_cast<std::size_t>(h))) return true;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(copy.data() + y * row, px + detail::offset(y, stride), row);
        // Reads from the copy, so pixels already written to px do not feed into later ones.
        sharpen_image(copy.data(), w, h, bpp, static_cast<int32_t>(row), px, stride, 25, 7);
    }
    return true;
}

// The result has the input's size, so a shadow that runs past the border is cut off. The three
// outputs are set only on success.
bool drop_shadow(const uint8_t* px, int32_t w, int32_t h, int32_t bpp, uint8_t** out, int32_t* out_w,
                 int32_t* out_h, int32_t distance, int32_t softness, int32_t color, int32_t opacity,
                 int32_t direction, int32_t shape_over) {
    if (bpp != 4 || !out || !out_w || !out_h || !detail::valid_raster(px, w, h, w * 4, 4)) return false;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    HeapBuffer<uint8_t> moved, soft;
    if (!moved.allocate(n) || !soft.allocate(n)) return false;
    const double rad = (direction % 360) * (3.14159265358979323846 / 180.0);
    const int32_t d = std::clamp(distance, -65536, 65536);
    // Direction is in degrees with y growing downward: 90 at distance 10 gives dx = 0, dy = 10, a
    // shadow below the shape.
    const int32_t dx = static_cast<int32_t>(std::lround(d * dmath::cos(rad)));
    const int32_t dy = static_cast<int32_t>(std::lround(d * dmath::sin(rad)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Looks back by the offset to find the alpha that lands here; 64 bits keep the
            // subtraction from overflowing.
            const int64_t sx = int64_t{x} - dx, sy = int64_t{y} - dy;
            moved[static_cast<std::size_t>(y) * w + x] =
                (sx >= 0 && sx < w && sy >= 0 && sy < h) ? px[(static_cast<std::size_t>(sy) * w + sx) * 4 + 3]
                                                         : 0;
        }
    if (!gaussian_blur(moved.data(), w, h, 1, w, soft.data(), w, std::max(0, softness) * 0.5, 1))
        return false;
    auto* image = static_cast<uint8_t*>(heap_alloc(n * 4));
    if (!image) return false;
    // An opacity outside 1..100 counts as 100, and that includes 0.
    const uint32_t k = static_cast<uint32_t>(opacity <= 0 || opacity > 100 ? 100 : opacity);
    const uint8_t sc[3] = {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
                           static_cast<uint8_t>((color >> 16) & 0xFF)};
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t sa = soft[i] * k / 100;
        const uint8_t* s = px + i * 4;
        uint8_t* o = image + i * 4;
        // A zero low byte in shape_over leaves the shape out and yields the shadow alone.
        const uint32_t fa = (shape_over & 0xFF) ? s[3] : 0;
        // The shape over the shadow, in straight alpha.
        const uint32_t a = fa * 255 + sa * (255 - fa);  // x 255
        // Dividing by the combined alpha undoes the weighting, and a / 2 rounds. Where both alphas
        // are 0 the colour is set to 0, which avoids dividing by zero.
        for (int c = 0; c < 3; ++c)
            o[c] = a ? static_cast<uint8_t>((s[c] * fa * 255 + sc[c] * sa * (255 - fa) + a / 2) / a) : 0;
        o[3] = static_cast<uint8_t>((a + 127) / 255);
    }
    *out = image;
    *out_w = w;
    *out_h = h;
    return true;
}

// Pairs with the heap_alloc in drop_shadow, so its images must be released here; null is accepted.
void release_image(uint8_t* image) {
    if (image) heap_free(image);
}

}  // namespace vel::imaging
