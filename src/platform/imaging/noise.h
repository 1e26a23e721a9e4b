// Deterministic noise for the seeded kernels: a position hash, lattice value
// noise and gradient noise. Everything is integer or plain double arithmetic,
// so a seed gives the same pixels on every target.
#pragma once

#include <cstdint>

namespace vel::imaging::noise {

// The seed the kernels use when the caller passes none.
inline constexpr uint32_t kDefaultSeed = 0x5EEDu;

// A well-mixed 32-bit hash of a seed and up to three coordinates.
inline uint32_t hash(uint32_t seed, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h = seed * 0x9E3779B1u ^ a * 0x85EBCA77u;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= b * 0xC2B2AE3Du;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    h ^= c * 0x165667B1u;
    h = (h ^ (h >> 15)) * 0x27D4EB2Fu;
    return h ^ (h >> 16);
}

// A hash turned into a double in [0, 1).
inline double unit(uint32_t h) {
    return static_cast<double>(h >> 8) * (1.0 / 16777216.0);
}

// Lattice value noise in [0, 1]: hashed values at integer points, blended
// with the smoothstep 3t^2 - 2t^3.
double value_noise(uint32_t seed, double x, double y);

// Gradient noise in about [-1, 1]: one of eight gradients per lattice point,
// blended with the quintic 6t^5 - 15t^4 + 10t^3.
double gradient_noise(uint32_t seed, double x, double y);

}  // namespace vel::imaging::noise
