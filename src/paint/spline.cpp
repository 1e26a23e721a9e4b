#include "paint/spline.h"

#include "core/arith.h"
#include "platform/imaging/spline.h"

namespace vel {
namespace {

// The curve routine's smoothness value, as the engine has always passed it.
constexpr int32_t kSmoothness = 50;

int32_t point(const SplineState& s, const double* curve, uint32_t index) {
    if (s.count <= 0) return 0;
    const uint32_t i = index < static_cast<uint32_t>(s.count) ? index : static_cast<uint32_t>(s.count - 1);
    // Control points arrive as unsigned 32-bit values, so a curve point can
    // lie beyond the int32 range; the cut must not be undefined there.
    return trunc_i32(curve[i]);
}

}  // namespace

int32_t calc_spline3(SplineState& s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t x2,
                     uint32_t y2) {
    s.control_x[0] = x0;
    s.control_y[0] = y0;
    s.control_x[1] = x1;
    s.control_y[1] = y1;
    s.control_x[2] = x2;
    s.control_y[2] = y2;
    for (double& z : s.control_z) z = 0.0;
    const bool ok = imaging::spline_points_3d(kSplinePoints, 3, kSmoothness, s.control_x, s.control_y,
                                              s.control_z, s.curve_x, s.curve_y, s.curve_z);
    s.count = kSplinePoints;
    return ok ? 1 : 0;
}

int32_t spline_point_x(const SplineState& s, uint32_t index) {
    return point(s, s.curve_x, index);
}
int32_t spline_point_y(const SplineState& s, uint32_t index) {
    return point(s, s.curve_y, index);
}

}  // namespace vel
