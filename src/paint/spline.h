// The curve of 100 points through three control points that the host asks
// for and reads back point by point.
#pragma once

#include <cstdint>

namespace vel {

inline constexpr int32_t kSplinePoints = 100;

struct SplineState {
    double control_x[3] = {}, control_y[3] = {}, control_z[3] = {};
    double curve_x[kSplinePoints] = {}, curve_y[kSplinePoints] = {}, curve_z[kSplinePoints] = {};
    int32_t count = 0;  // kSplinePoints after the first computation
};

// Computes the curve; returns the spline routine's result (1 on success).
int32_t calc_spline3(SplineState& s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t x2,
                     uint32_t y2);
// Coordinate of point `index`, cut toward zero; indices past the end (a
// negative index from the host arrives as a large one) read the last point.
// 0 before any curve was computed.
int32_t spline_point_x(const SplineState& s, uint32_t index);
int32_t spline_point_y(const SplineState& s, uint32_t index);

}  // namespace vel
