// Grain kernels: uniform draws from a hash of each draw's coordinates,
// shaped into the wanted distribution.
#include "platform/imaging/grain.h"

#include "platform/imaging/noise.h"

#include <cmath>

#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// A draw in (0, 1], never 0, so logarithms stay finite: the pixel's place,
// its lane (0 for a draw shared by the channels, 1 + channel otherwise) and
// which of the lane's draws it is, hashed with the seed.
double uniform(uint32_t seed, int32_t x, int32_t y, uint32_t lane, uint32_t which) {
    const uint32_t h =
        noise::hash(seed, static_cast<uint32_t>(x), static_cast<uint32_t>(y), lane * 2 + which);
    return (static_cast<double>(h >> 8) + 1.0) * (1.0 / 16777216.0);
}

uint8_t add_clamped(uint8_t c, double n) {
    const double v = c + n;
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

// Adds draw(u) to the channels of every pixel, u(which) giving the lane's
// draws.
template <class Draw>
bool add_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t seed, int32_t mono,
               int32_t mask, Draw draw) {
    if ((bpp != 3 && bpp != 4) || !detail::valid_raster(px, w, h, stride, bpp)) return false;
    const uint32_t key = static_cast<uint32_t>(seed);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = px + detail::offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += bpp) {
            auto lane = [&](uint32_t l) {
                return [=](uint32_t which) { return uniform(key, x, y, l, which); };
            };
            const double shared = (mono & 0xFF) ? draw(lane(0)) : 0.0;
            for (int32_t c = 0; c < 3; ++c)
                if (mask & (1 << c))
                    p[c] =
                        add_clamped(p[c], (mono & 0xFF) ? shared : draw(lane(1 + static_cast<uint32_t>(c))));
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
    return add_noise(px, w, h, bpp, stride, seed, mono, channel_mask, [&](auto u) {
        // Box-Muller from two draws of the lane.
        const double u1 = u(0), u2 = u(1);
        return mu + sigma * std::sqrt(-2.0 * dmath::log(u1)) * dmath::cos(kTwoPi * u2);
    });
}

bool add_negative_exp_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                            int32_t mono, int32_t channel_mask) {
    const double mu = level(amount);
    return add_noise(px, w, h, bpp, stride, 0, mono, channel_mask,
                     [&](auto u) { return -mu * dmath::log(u(0)); });
}

bool add_rayleigh_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                        int32_t mono, int32_t channel_mask) {
    const double sigma = level(amount);
    return add_noise(px, w, h, bpp, stride, 0, mono, channel_mask,
                     [&](auto u) { return sigma * std::sqrt(-2.0 * dmath::log(u(0))); });
}

bool add_uniform_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                       int32_t mean, int32_t seed, int32_t mono, int32_t channel_mask) {
    const double a = level(amount), mu = level(mean);
    return add_noise(px, w, h, bpp, stride, seed, mono, channel_mask,
                     [&](auto u) { return mu + a * (2.0 * u(0) - 1.0); });
}

}  // namespace vel::imaging
