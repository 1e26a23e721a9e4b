// The 100-point curve through three control points and its read-back.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine.h"
#include "platform/imaging/spline.h"
#include "velcore.h"

namespace vel {
namespace {

TEST(Spline, CollinearEvenPointsGiveTheLineInOrder) {
    engine().paint.spline = SplineState{};
    EXPECT_EQ(VEL_GetSplinePointCount(), 0);
    EXPECT_EQ(VEL_GetSplinePointX(5), 0);  // nothing computed yet
    ASSERT_EQ(VEL_CalcSpline3(10, 20, 109, 119, 208, 218, 12345), 1);
    ASSERT_EQ(VEL_GetSplinePointCount(), 100);
    const SplineState& s = engine().paint.spline;
    for (int32_t i = 0; i < 100; ++i) {
        // Evenly spaced along the line: point i lies at 10 + 2 i, 20 + 2 i.
        EXPECT_NEAR(s.curve_x[i], 10.0 + 2.0 * i, 1e-9) << i;
        EXPECT_NEAR(s.curve_y[i], 20.0 + 2.0 * i, 1e-9) << i;
        EXPECT_EQ(s.curve_z[i], 0.0);
    }
    EXPECT_EQ(VEL_GetSplinePointX(0), 10);
    EXPECT_EQ(VEL_GetSplinePointY(99), 218);
    // Out-of-range indices, a negative one included, read the last point.
    for (uint32_t index : {100u, 1000u, static_cast<uint32_t>(-1)}) {
        EXPECT_EQ(VEL_GetSplinePointX(index), 208);
        EXPECT_EQ(VEL_GetSplinePointY(index), 218);
    }
}

TEST(Spline, PointsBeyondTheIntRangeReadAsTheHardwareCut) {
    engine().paint.spline = SplineState{};
    // A host passing -1 sends 0xFFFFFFFF: the curve lies far beyond int32.
    ASSERT_EQ(VEL_CalcSpline3(0xFFFFFFFFu, 5, 0xFFFFFFFFu, 6, 0xFFFFFFFFu, 7, 0), 1);
    EXPECT_EQ(VEL_GetSplinePointX(0), INT32_MIN);
    EXPECT_EQ(VEL_GetSplinePointY(0), 5);
}

TEST(Spline, PassesThroughEveryControlPointSmoothly) {
    const double cx[3] = {0, 100, 0}, cy[3] = {0, 50, 100}, cz[3] = {0, 0, 0};
    double x[101], y[101], z[101];
    ASSERT_TRUE(imaging::spline_points_3d(101, 3, 50, cx, cy, cz, x, y, z));
    EXPECT_DOUBLE_EQ(x[0], 0.0);
    EXPECT_DOUBLE_EQ(x[50], 100.0);  // the middle control point, at the middle step
    EXPECT_DOUBLE_EQ(y[50], 50.0);
    EXPECT_DOUBLE_EQ(y[100], 100.0);
    // Steps stay short (no jumps) and y only rises along this curve.
    for (int32_t i = 1; i <= 100; ++i) {
        EXPECT_LT(std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]), 5.0) << i;
        EXPECT_GT(y[i], y[i - 1]) << i;
    }
    EXPECT_FALSE(imaging::spline_points_3d(1, 3, 50, cx, cy, cz, x, y, z));
    EXPECT_FALSE(imaging::spline_points_3d(100, 1, 50, cx, cy, cz, x, y, z));
    EXPECT_FALSE(imaging::spline_points_3d(100, 3, 50, cx, nullptr, cz, x, y, z));
}

}  // namespace
}  // namespace vel
