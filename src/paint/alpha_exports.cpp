// Alpha utilities on host images, and the loaders that weigh a host picture
// by the mask and the texture: a 24-bit picture, and the oldest RGBA32 loader.
#include "core/engine.h"
#include "core/errors.h"
#include "layers/compositor.h"
#include "layers/pixel_exchange.h"
#include "mask/mask_ops.h"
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

// The oldest loader: the source (canvas-sized, packed) is laid over the layer
// through the compositor after the selected area of the current layer is
// cleared. A weighted load scales the host's own alpha bytes first.
extern "C" VEL_API void VEL_LoadRGBA32Layer_BAD(uint8_t* src, int32_t ignored, int32_t slot, int32_t width,
                                                int32_t height, int32_t weighted) {
    (void)ignored;
    guarded("LoadRGBA32Layer Excpt", [&] {
        Engine& e = engine();
        uint16_t* plane = canvas_plane(e, slot);
        if (!plane || !src) return;
        if (static_cast<uint8_t>(weighted) != 0)
            adjust_rgba32_by_mask_and_texture(e, src, 0, 0, width, height);
        clear_masked(e, 0, 0, 0, 0);
        MergeRGBA32IntoLayer(e, src, plane, 0, 0, 255, e.layers.slots[slot].alphaLock);
    });
}
