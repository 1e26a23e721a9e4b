// Grey-plane bands and noise clouds: fingerprint ridges, value noise and
// gradient noise.
#include <algorithm>
#include <cstddef>

#include "platform/heap.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/grey_effects.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/noise.h"

namespace vel::imaging {

// Smooths into a scratch plane, then cuts that into bands. The output is written only after both
// the allocation and the blur have succeeded, so a failure leaves it untouched.
bool fingerprint(const uint8_t* grey, int32_t width, int32_t height, int32_t grey_stride, uint8_t* out,
                 int32_t out_stride, int32_t ridges, int32_t radius, int32_t white) {
    if (!detail::valid_raster(grey, width, height, grey_stride, 1) ||
        !detail::valid_raster(out, width, height, out_stride, 1) || radius < 0)
        return false;
    HeapBuffer<uint8_t> soft;
    const std::size_t row = static_cast<std::size_t>(width);
    if (!soft.allocate(row * static_cast<std::size_t>(height))) return false;
    // The scratch plane is packed, so its stride is the width. A radius above 1000 is capped, not
    // refused.
    if (!blur_more(grey, width, height, soft.data(), 1, grey_stride, width, std::min(radius, 1000), 1.0f, 1))
        return false;
    // Out-of-range ridge counts are clamped; 0 puts every pixel in band 0, all ground. At most 255
    // * 255 is formed below, well within 32 bits.
    const uint32_t k = static_cast<uint32_t>(std::clamp(ridges, 0, 255));
    const uint8_t ridge = white ? 255 : 0, ground = white ? 0 : 255;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = soft.data() + detail::offset(y, width);
        // With k = 4, a smoothed value of 50 falls in band 0 (ground), 100 in band 1 (ridge) and
        // 255 in band 4 (ground).
        uint8_t* d = out + detail::offset(y, out_stride);
        // Band b = floor(k g / 255): even bands are ground, odd ones ridges,
        // as the sign of sin(pi k g / 255) would have them.
        for (int32_t x = 0; x < width; ++x) d[x] = ((k * s[x] / 255u) & 1u) ? ridge : ground;
    }
    return true;
}

namespace {

// Octave o weighs keep^o at base * 2^o cycles per pixel.
struct Octaves {
    int32_t count = 0;
    double amp[16] = {}, freq[16] = {}, total = 0.0;
    // The count must be 1 to 16: the arrays hold 16 entries, and the first weight of 1 keeps the
    // total above zero for the later division. Three octaves with base 0.01 and keep 0.5 give
    // weights 1, 0.5, 0.25, frequencies 0.01, 0.02, 0.04 and a total of 1.75.
    Octaves(int32_t n, double base, double keep) : count(n) {
        for (int32_t o = 0; o < count; ++o) {
            amp[o] = o == 0 ? 1.0 : amp[o - 1] * keep;
            freq[o] = o == 0 ? base : freq[o - 1] * 2.0;
            total += amp[o];
        }
    }
};

// Fills the plane with shade(sum of the octaves of `noise_at`, their total weight).
template <class Noise, class Shade>
void fill_octaves(uint8_t* plane, int32_t width, int32_t height, int32_t stride, const Octaves& oct,
                  Noise noise_at, Shade shade) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* d = plane + detail::offset(y, stride);
        for (int32_t x = 0; x < width; ++x) {
            double v = 0.0;
            // Weights never grow, as keep is at most 1, so the first zero weight ends the sum.
            // Persistence 0 thus costs one octave per pixel.
            for (int32_t o = 0; o < oct.count && oct.amp[o] > 0.0; ++o)
                v += oct.amp[o] * noise_at(o, x, y, oct.freq[o]);
            // Dividing by the total makes the sum a weighted mean, so more octaves do not brighten
            // the plane. The clamp comes before the cast because a double outside the byte range
            // has no defined conversion.
            d[x] = static_cast<uint8_t>(std::clamp(shade(v / oct.total) * 255.0 + 0.5, 0.0, 255.0));
        }
    }
}

}  // namespace

bool generate_hugo_noise(uint8_t* plane, int32_t width, int32_t height, int32_t stride, int32_t octaves,
                         double frequency, double persistence) {
    // Comparing a value with itself fails only for NaN, which the clamps below would let through.
    // Infinities are clamped like other large values.
    if (!detail::valid_raster(plane, width, height, stride, 1) || octaves < 1 || !(frequency == frequency) ||
        !(persistence == persistence))
        return false;
    // Dividing by the longer side keeps the lattice cells square: frequency 4 on a 200 x 100 plane
    // is 0.02 cells per pixel, so 4 cells across and 2 down. More than 16 octaves are cut to 16.
    const Octaves oct(std::min(octaves, 16), std::clamp(frequency, 1.0, 4096.0) / std::max(width, height),
                      std::clamp(persistence, 0.0, 1.0));
    fill_octaves(
        plane, width, height, stride, oct,
        [](int32_t o, int32_t x, int32_t y, double f) {
            // Each octave has its own seed, so it is not just a shrunken copy of the one before.
            return noise::value_noise(noise::kDefaultSeed + static_cast<uint32_t>(o), x * f, y * f);
        },
        [](double v) { return v; });
    return true;
}

bool generate_perlin_noise(uint8_t* plane, int32_t width, int32_t height, int32_t stride,
                           double persistence) {
    if (!detail::valid_raster(plane, width, height, stride, 1) || !(persistence == persistence)) return false;
    // Frequencies double from 4 cells along the longer side to 128 in the sixth octave.
    const Octaves oct(6, 4.0 / std::max(width, height), std::clamp(persistence, 0.0, 1.0));
    // The shade step moves a signed sum to the range of greys: 0 becomes 0.5 and is stored as 128.
    fill_octaves(
        plane, width, height, stride, oct,
        [](int32_t o, int32_t x, int32_t y, double f) {
            // The added half samples at the pixel's centre, where the value noise above samples at
            // its corner.
            return noise::gradient_noise(noise::kDefaultSeed + 101u * static_cast<uint32_t>(o), (x + 0.5) * f,
                                         (y + 0.5) * f);
        },
        [](double v) { return v * 0.5 + 0.5; });
    return true;
}

}  // namespace vel::imaging
