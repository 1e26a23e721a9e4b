// Alpha utilities on host images, and loading a 24-bit picture.
#include "core/engine.h"
#include "paint/alpha_utilities.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API void VEL_AdjustRGBA32ByMaskAndTexture(uint8_t* buffer, int32_t width, int32_t height) {
    adjust_rgba32_by_mask_and_texture(engine(), buffer, 0, 0, width, height);
}

extern "C" VEL_API void VEL_AdjustRGBA32RectByMaskAndTexture(uint8_t* buffer, int32_t x, int32_t y,
                                                             int32_t width, int32_t height) {
    adjust_rgba32_by_mask_and_texture(engine(), buffer, x, y, width, height);
}

extern "C" VEL_API void VEL_AdjustRGBA32PreFilter(uint8_t* buffer, int32_t width, int32_t height) {
    premultiply_rgba32(buffer, width, height);
}

extern "C" VEL_API void VEL_AdjustRGBA32PostFilter(uint8_t* buffer, int32_t width, int32_t height) {
    unpremultiply_rgba32(buffer, width, height, true);
}

extern "C" VEL_API void VEL_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buffer) {
    if (flag == 0) return;
    unpremultiply_rgba32(buffer, engine().doc.W, engine().doc.H, false);
}

extern "C" VEL_API void VEL_AdjustRGBA64PreFilter(uint16_t* buffer, int32_t width, int32_t height) {
    premultiply_rgba64(buffer, width, height);
}

extern "C" VEL_API void VEL_AdjustRGBA64PostFilter(uint16_t* buffer, int32_t width, int32_t height) {
    unpremultiply_rgba64(buffer, width, height);
}

extern "C" VEL_API void VEL_Load(const uint8_t* buffer, int32_t stride, int32_t width, int32_t height) {
    load_bgr24_into_current(engine(), buffer, stride, width, height);
}
