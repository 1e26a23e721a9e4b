// Spline exports.
#include "core/engine.h"
#include "paint/spline.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API int32_t VEL_CalcSpline3(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t x2,
                                           uint32_t y2, int32_t ignored) {
    (void)ignored;
    // The curve is kept in the engine's paint state, so the getters below read the latest one
    // computed.
    return calc_spline3(engine().paint.spline, x0, y0, x1, y1, x2, y2);
}
// 0 before the first curve and 100 afterwards, even if that calculation returned 0.
extern "C" VEL_API int32_t VEL_GetSplinePointCount(void) {
    return engine().paint.spline.count;
}
extern "C" VEL_API int32_t VEL_GetSplinePointX(uint32_t index) {
    return spline_point_x(engine().paint.spline, index);
}
extern "C" VEL_API int32_t VEL_GetSplinePointY(uint32_t index) {
    return spline_point_y(engine().paint.spline, index);
}
