// The imaging library's 3-D spline: a smooth curve through control points.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Fills `out_count` points of a uniform Catmull-Rom curve through the
// `control_count` control points (x, y, z), in order, the first output point
// on the first control point and the last on the last. The ends use mirrored
// neighbours (P[-1] = 2 P[0] - P[1]), so evenly spaced points on a line give
// evenly spaced points on that line. `smoothness` is accepted for the callers'
// sake and does not change the curve. False, with nothing written, unless
// out_count >= 2, control_count >= 2 and every pointer is set.
bool spline_points_3d(int32_t out_count, int32_t control_count, int32_t smoothness, const double* cx,
                      const double* cy, const double* cz, double* ox, double* oy, double* oz);

}  // namespace vel::imaging
