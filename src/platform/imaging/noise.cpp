// Noise kernels: one uniform draw per pixel and channel from a hash of the
// draw's coordinates, shaped into the wanted distribution.
#include "platform/imaging/noise.h"

#include <cmath>

#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// A 64-bit mix of the key (splitmix's finaliser): neighbouring keys give
// unrelated values.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in (0, 1], never 0, so logarithms stay finite.
double uniform(uint64_t key) {
    return (static_cast<double>(mix(key) >> 11) + 1.0) * (1.0 / 9007199254740992.0);
}

uint8_t add_clamped(uint8_t c, double n) {
    const double v = c + n;
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

// Adds draw(key) to the channels of every pixel; the key numbers the draw.
template <class Draw>
bool add_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t seed, int32_t mono,
               int32_t mask, Draw draw) {
    if ((bpp != 3 && bpp != 4) || !detail::valid_raster(px, w, h, stride, bpp)) return false;
    const uint64_t base = static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 40;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = px + detail::offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += bpp) {
            const uint64_t at = base + (static_cast<uint64_t>(y) * static_cast<uint64_t>(w) + x) * 4;
            const double shared = (mono & 0xFF) ? draw(at) : 0.0;
            for (int32_t c = 0; c < 3; ++c)
                if (mask & (1 << c)) p[c] = add_clamped(p[c], (mono & 0xFF) ? shared : draw(at + 1 + c));
        }
    }
    return true;
}

double level(int32_t hundredths) {
    return hundredths * 0.01;
}

}  // namespace

bool add_gaussian_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                        int32_t mean, int32_t seed, int32_t mono, int32_t channel_mask) {
    const double sigma = level(amount), mu = level(mean);
    return add_noise(px, w, h, bpp, stride, seed, mono, channel_mask, [&](uint64_t key) {
        // Box-Muller from two draws of the key.
        const double u1 = uniform(key * 2), u2 = uniform(key * 2 + 1);
        return mu + sigma * std::sqrt(-2.0 * dmath::log(u1)) * dmath::cos(kTwoPi * u2);
    });
}

bool add_negative_exp_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                            int32_t mono, int32_t channel_mask) {
    const double mu = level(amount);
    return add_noise(px, w, h, bpp, stride, 0, mono, channel_mask,
                     [&](uint64_t key) { return -mu * dmath::log(uniform(key)); });
}

bool add_rayleigh_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                        int32_t mono, int32_t channel_mask) {
    const double sigma = level(amount);
    return add_noise(px, w, h, bpp, stride, 0, mono, channel_mask,
                     [&](uint64_t key) { return sigma * std::sqrt(-2.0 * dmath::log(uniform(key))); });
}

bool add_uniform_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                       int32_t mean, int32_t seed, int32_t mono, int32_t channel_mask) {
    const double a = level(amount), mu = level(mean);
    return add_noise(px, w, h, bpp, stride, seed, mono, channel_mask,
                     [&](uint64_t key) { return mu + a * (2.0 * uniform(key) - 1.0); });
}

}  // namespace vel::imaging
