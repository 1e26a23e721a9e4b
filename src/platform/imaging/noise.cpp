// Lattice noises shared by the noise generators and the noisy kernels.
#include "platform/imaging/noise.h"

namespace vel::imaging::noise {

namespace {

// floor() for the coordinates the kernels use, without the C library.
inline int64_t floor_to_int(double v) {
    const int64_t i = static_cast<int64_t>(v);
    return (static_cast<double>(i) > v) ? i - 1 : i;
}

inline double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}
inline double quintic(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}
inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

inline double lattice_value(uint32_t seed, int64_t x, int64_t y) {
    return unit(hash(seed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

// The eight gradients: the axes and the diagonals.
inline double lattice_gradient(uint32_t seed, int64_t ix, int64_t iy, double dx, double dy) {
    switch (hash(seed, static_cast<uint32_t>(ix), static_cast<uint32_t>(iy), 7u) & 7u) {
        case 0:
            return dx;
        case 1:
            return -dx;
        case 2:
            return dy;
        case 3:
            return -dy;
        case 4:
            return (dx + dy) * 0.7071067811865476;
        case 5:
            return (dx - dy) * 0.7071067811865476;
        case 6:
            return (-dx + dy) * 0.7071067811865476;
        default:
            return (-dx - dy) * 0.7071067811865476;
    }
}

}  // namespace

double value_noise(uint32_t seed, double x, double y) {
    const int64_t ix = floor_to_int(x), iy = floor_to_int(y);
    const double fx = smooth(x - static_cast<double>(ix)), fy = smooth(y - static_cast<double>(iy));
    const double top = lerp(lattice_value(seed, ix, iy), lattice_value(seed, ix + 1, iy), fx);
    const double bottom = lerp(lattice_value(seed, ix, iy + 1), lattice_value(seed, ix + 1, iy + 1), fx);
    return lerp(top, bottom, fy);
}

double gradient_noise(uint32_t seed, double x, double y) {
    const int64_t ix = floor_to_int(x), iy = floor_to_int(y);
    const double dx = x - static_cast<double>(ix), dy = y - static_cast<double>(iy);
    const double u = quintic(dx), v = quintic(dy);
    const double top =
        lerp(lattice_gradient(seed, ix, iy, dx, dy), lattice_gradient(seed, ix + 1, iy, dx - 1.0, dy), u);
    const double bottom = lerp(lattice_gradient(seed, ix, iy + 1, dx, dy - 1.0),
                               lattice_gradient(seed, ix + 1, iy + 1, dx - 1.0, dy - 1.0), u);
    // The diagonal gradients reach 1/sqrt(2) at most along them; scale the
    // range to about [-1, 1].
    return lerp(top, bottom, v) * 1.4142135623730951;
}

}  // namespace vel::imaging::noise
