// Exports of the document geometry and the layer moves.
#include "core/engine.h"
#include "core/errors.h"
#include "filters/geometry.h"
#include "velcore.h"

using namespace vel;

// engine() is called inside the lambda so that a throw from it, like one from a raster allocation,
// is raised under `guarded`. Nothing is returned: a size out of range or an unknown filter name
// leaves the document as it was without telling the host.
extern "C" VEL_API void VEL_IPLResize(int32_t new_width, int32_t new_height, const char* filter_name) {
    guarded("IPLResize Excpt", [&] { resize_layers(engine(), new_width, new_height, filter_name); });
}

extern "C" VEL_API void VEL_IPLResizePage(int32_t new_width, int32_t new_height, const char* anchor) {
    guarded("IPLResizePage Excpt", [&] { resize_page(engine(), new_width, new_height, anchor); });
}

// The far corner is exclusive: x0 = 0 and x1 = 100 keep columns 0 .. 99.
extern "C" VEL_API void VEL_IPLCrop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    guarded("IPLCrop Excpt", [&] { crop_layers(engine(), x0, y0, x1, y1); });
}

extern "C" VEL_API void VEL_IPLRotateLeft(void) {
    guarded("IPLRotateLeft Excpt", [&] { rotate_layers(engine(), true); });
}

extern "C" VEL_API void VEL_IPLRotateRight(void) {
    guarded("IPLRotateRight Excpt", [&] { rotate_layers(engine(), false); });
}

extern "C" VEL_API void VEL_IPLFlipHorizontal(void) {
    guarded("IPLFlipHorizontal Excpt", [&] { flip_layers(engine(), true); });
}

// The message keeps the spelling hosts have always matched on.
extern "C" VEL_API void VEL_IPLFlipVertical(void) {
    guarded("IPLVlipVertical Excpt", [&] { flip_layers(engine(), false); });
}

// Runs under `quietly`, which takes no message, unlike the other exports here.
extern "C" VEL_API void VEL_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    quietly([&] { warp_point_to_point(engine(), x1, y1, x2, y2); });
}

// The colour arguments have an effect only when `mode` is not 0.
extern "C" VEL_API void VEL_IPLPan(int32_t dx, int32_t dy, int32_t mode, int32_t r, int32_t g, int32_t b,
                                   int32_t a, int32_t weigh) {
    guarded("IPLPan Excpt", [&] { pan(engine(), dx, dy, mode, r, g, b, a, weigh); });
}
