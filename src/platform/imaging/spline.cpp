/*
 * Samples a curve through 3-D control points by spreading the outputs evenly over the spans
 * between neighbouring controls, then evaluating a cubic for each axis on its own. That cubic
 * needs four controls, so control() supplies the one beyond either end.
 */
#include "platform/imaging/spline.h"

#include <algorithm>
#include <cmath>

namespace vel::imaging {
namespace {

double catmull_rom(double p0, double p1, double p2, double p3, double u) {
    const double u2 = u * u;
    const double u3 = u2 * u;
    return 0.5 * ((2.0 * p1) + (-p0 + p2) * u + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * u2 +
                  (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * u3);
}

// Control point i, the ends continued by mirroring their neighbour.
double control(const double* c, int32_t n, int32_t i) {
    if (i < 0) return 2.0 * c[0] - c[1];
    if (i >= n) return 2.0 * c[n - 1] - c[n - 2];
    return c[i];
}

}  // namespace

bool spline_points_3d(int32_t out_count, int32_t control_count, int32_t /*smoothness*/, const double* cx,
                      const double* cy, const double* cz, double* ox, double* oy, double* oz) {
    // Two controls are the least the mirrored ends can read; two outputs keep the divisor above
    // zero.
    if (out_count < 2 || control_count < 2 || !cx || !cy || !cz || !ox || !oy || !oz) return false;
    const int32_t segments = control_count - 1;
    for (int32_t k = 0; k < out_count; ++k) {
        const double t = static_cast<double>(k) * segments / (out_count - 1);
        // The last output reaches t = segments; the cap keeps s + 1 a valid index. With 4 controls
        // and 7 outputs, k = 6 gives s = 2, u = 1.
        const int32_t s = std::min(static_cast<int32_t>(std::floor(t)), segments - 1);
        const double u = t - s;
        const double* in[3] = {cx, cy, cz};
        double* out[3] = {ox, oy, oz};
        for (int32_t a = 0; a < 3; ++a)
            out[a][k] = catmull_rom(control(in[a], control_count, s - 1), in[a][s], in[a][s + 1],
                                    control(in[a], control_count, s + 2), u);
    }
    return true;
}

}  // namespace vel::imaging
