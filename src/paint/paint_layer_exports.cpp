// Paint layer exports: the stroke buffer's life cycle and its commit.
#include "core/engine.h"
#include "core/errors.h"
#include "paint/paint_layer.h"
#include "velcore.h"

using namespace vel;

// Without its pixels the stroke goes straight into the current layer, past
// its mode and opacity; the message is the host's one way to learn that.
extern "C" VEL_API void VEL_CreatePaintLayer(int32_t opacity_percent, const char* mode_name) {
    guarded("CreatePaintLayer Excpt", [&] { create_paint_layer(engine(), opacity_percent, mode_name); });
}

extern "C" VEL_API void VEL_ClearPaintLayer(void) {
    clear_paint_layer(engine());
}
extern "C" VEL_API void VEL_ClearPaintLayer_old(void) {
    clear_paint_layer_old(engine());
}
extern "C" VEL_API void VEL_DeletePaintLayer(void) {
    delete_paint_layer(engine());
}
extern "C" VEL_API void VEL_MergePaintLayer(int32_t slot) {
    merge_paint_layer(engine(), slot);
}

extern "C" VEL_API void VEL_BlurPaintLayerAlpha(void) {
    guarded("BlurPaintLayerAlpha Excpt", [&] { blur_paint_layer_alpha(engine()); });
}

extern "C" VEL_API void VEL_SetColorAlpha(int32_t r, int32_t g, int32_t b) {
    set_color_alpha(engine(), r, g, b);
}

extern "C" VEL_API void VEL_SetColorAlphaRGBABuf(uint8_t* buffer, int32_t width, int32_t height, int32_t r,
                                                 int32_t g, int32_t b) {
    set_color_alpha_rgba32(buffer, width, height, r, g, b);
}
