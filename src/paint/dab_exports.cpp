// Dabs: one stamp of the brush into the image or the mask.
#include "core/engine.h"
#include "paint/dab.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API void VEL_DrawDabGrit(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    draw_dab_grit(engine(), x, y, r, g, b);
}

extern "C" VEL_API void VEL_DrawDabGritMask(int32_t x, int32_t y) {
    draw_dab_grit_mask(engine(), x, y);
}
