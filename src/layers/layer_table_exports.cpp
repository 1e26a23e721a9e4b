// Layer table exports.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "velcore.h"

using namespace vel;

namespace {

// Runs `op(pixel)` over the slot's own width x height pixels at its own pitch,
// clipped to the plane it really has.
template <class Op>
void for_each_pixel(LayerSlot& s, Op op) {
    // The 64-bit product cannot overflow for a huge width, and a pitch that passes is at least 4,
    // so the division below never divides by zero.
    if (s.width <= 0 || s.height <= 0 || s.pitch < int64_t{4} * s.width) return;
    const std::size_t pitch = static_cast<std::size_t>(s.pitch);
    // The height is not trusted alone: with a pitch of 32 values, a plane of 256 values gives 8
    // rows even if the slot says 10.
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(s.height), s.pixels.size() / pitch);
    for (std::size_t y = 0; y < rows; ++y) {
        uint16_t* px = s.pixels.data() + y * pitch;
        for (int32_t x = 0; x < s.width; ++x, px += 4) op(px);
    }
}

// Bytes of a canvas-sized RGBA64 copy that both planes can hold.
std::size_t canvas_copy_bytes(const Engine& e, const LayerSlot& s) {
    // The copy is one flat run that ignores row shape. A 100 x 100 canvas and a 50 x 50 layer give
    // min(40000, 10000) values, so 20000 bytes.
    return std::min(e.doc.pixel_count() * 4, s.pixels.size()) * sizeof(uint16_t);
}

}  // namespace

extern "C" VEL_API int32_t VEL_CreateLayer(int32_t slot, int32_t width, int32_t height) {
    return guarded_value("CreateLayer Excpt", 0, [&] { return create_layer(engine(), slot, width, height); });
}

extern "C" VEL_API void VEL_DeleteLayer(int32_t slot) {
    guarded("DeleteLayer Excpt", [&] { delete_layer(engine().layers, slot); });
}

extern "C" VEL_API void VEL_SwapLayers(int32_t slot_a, int32_t slot_b) { swap_layers(engine().layers, slot_a, slot_b); }
extern "C" VEL_API int32_t VEL_GetLayerCount(void) { return layer_count(engine().layers); }
// This is the index of the current slot, not a count.
extern "C" VEL_API int32_t VEL_GetLayerNum(void) { return engine().layers.current_index; }
extern "C" VEL_API void VEL_SetLayer(int32_t slot) { select_layer(engine(), slot); }

extern "C" VEL_API void VEL_SetLayerOptions(int32_t slot, int32_t visible, int32_t alpha_lock, int32_t opacity_percent,
                                            const char* mode_name) {
    set_layer_options(engine(), slot, visible, alpha_lock, opacity_percent, mode_name);
}

// The buffer is packed, without a stride, and needs room for 8 bytes per canvas pixel. Nothing is
// written when the slot is empty.
extern "C" VEL_API void VEL_GetLayerData(uint16_t* dst, int32_t slot) {
    Engine& e = engine();
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    if (!s || !dst) return;
    std::memcpy(dst, s->pixels.data(), canvas_copy_bytes(e, *s));
}

// Overwrites alpha along with colour, whatever the slot's alphaLock says.
extern "C" VEL_API void VEL_SetLayerData(const uint16_t* src, int32_t slot) {
    Engine& e = engine();
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    if (!s || !src) return;
    std::memcpy(s->pixels.data(), src, canvas_copy_bytes(e, *s));
}

extern "C" VEL_API void VEL_CopyLayerData(int32_t src_slot, int32_t dst_slot) {
    Engine& e = engine();
    LayerSlot* from = slot_with_pixels(e.layers, src_slot);
    LayerSlot* to = slot_with_pixels(e.layers, dst_slot);
    // One slot given twice is refused because memcpy must not be given overlapping ranges.
    if (!from || !to || from == to) return;
    std::memcpy(to->pixels.data(), from->pixels.data(), std::min(canvas_copy_bytes(e, *from), canvas_copy_bytes(e, *to)));
}

extern "C" VEL_API void VEL_InvertAlpha(int32_t slot) {
    // Alpha 0 becomes 65535 and the reverse, so a second call restores the layer.
    if (LayerSlot* s = slot_with_pixels(engine().layers, slot))
        for_each_pixel(*s, [](uint16_t* px) { px[3] = static_cast<uint16_t>(65535u - px[3]); });
}

extern "C" VEL_API void VEL_InvertAlpha_RGBA32(uint8_t* buffer) {
    if (!buffer) return;
    // The host buffer must hold four bytes for each canvas pixel, packed; only every fourth byte
    // changes.
    const std::size_t n = engine().doc.pixel_count();
    for (std::size_t i = 0; i < n; ++i) buffer[i * 4 + 3] = static_cast<uint8_t>(255u - buffer[i * 4 + 3]);
}

extern "C" VEL_API void VEL_SetLayerAlpha(int32_t slot, int32_t alpha) {
    // Alpha is on the 16-bit scale and keeps its low 16 bits: -1 gives 65535, and 65536 gives 0.
    const uint16_t a = static_cast<uint16_t>(alpha);
    if (LayerSlot* s = slot_with_pixels(engine().layers, slot)) for_each_pixel(*s, [a](uint16_t* px) { px[3] = a; });
}

// Moves the layer's opacity into its pixels.
extern "C" VEL_API void VEL_NormalizeLayerAlpha(int32_t slot) {
    LayerSlot* s = slot_with_pixels(engine().layers, slot);
    if (!s) return;
    const uint32_t opacity = s->opacity;
    // At opacity 128, alpha 65535 becomes 65535 * 128 >> 8 = 32767; at 256 it stays as it is.
    for_each_pixel(*s, [opacity](uint16_t* px) { px[3] = static_cast<uint16_t>((px[3] * opacity) >> 8); });
    // Full opacity from here on, or the compositor would apply the old one a second time.
    s->opacity = 256;
}
