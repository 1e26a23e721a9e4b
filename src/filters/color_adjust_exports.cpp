// Exports of the hue, saturation and lightness or value adjustments.
#include "core/engine.h"
#include "filters/color_adjust.h"
#include "velcore.h"

using namespace vel;

// Changes the caller's block in place. The result is the width as passed in, even when the block
// is null and nothing was done, so it says nothing about success.
extern "C" VEL_API int32_t VEL_ProcessBuffer_HSLAdjust(uint8_t* block, int32_t width, int32_t height,
                                                       int32_t hue_shift, int32_t saturation_shift,
                                                       int32_t lightness_shift) {
    hsl_adjust(block, width, height, hue_shift, saturation_shift, lightness_shift,
               engine().core.thread_count);
    return width;
}
extern "C" VEL_API int32_t VEL_ProcessBuffer_HSVAdjust(uint8_t* block, int32_t width, int32_t height,
                                                       int32_t hue_shift, int32_t saturation_shift,
                                                       int32_t value_shift) {
    // The thread count is read from the engine on each call, so a changed setting applies from the
    // next adjustment.
    hsv_adjust(block, width, height, hue_shift, saturation_shift, value_shift, engine().core.thread_count);
    return width;
}
