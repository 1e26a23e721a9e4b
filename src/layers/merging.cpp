#include "layers/merging.h"

#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "layers/compositor.h"
#include "layers/merge_modes.h"
#include "layers/pixel_exchange.h"
#include "platform/heap.h"

namespace vel {

void merge_layer(Engine& e, int32_t a, int32_t b) {
    const uint16_t* src = canvas_plane(e, a);
    uint16_t* dst = canvas_plane(e, b);
    if (!src || !dst) return;
    const LayerSlot& s = e.layers.slots[a];
    const uint16_t* mask = merge_mask_for(e, a);
    composite(src, 0, 0, e.doc.W, e.doc.H, e.doc.layer_stride, mask, dst, 0, 0, e.doc.layer_stride, s.mode,
              mask ? kLayerMask : 0, s.opacity, 0, e.core.thread_count);
}

namespace {

// A host buffer of w x h RGBA64 pixels, packed: addressable, and with a row
// pitch of 4 * w values (8 * w bytes) that the compositor and the copies can
// be given.
bool packed_rgba64_fits(int32_t w, int32_t h) {
    std::size_t values = 0;
    return w > 0 && w <= INT32_MAX / 8 && area_count(w, h, 8, values);
}

}  // namespace

void merge_layer_into_rect(Engine& e, int32_t a, uint16_t* dst, int32_t x, int32_t y, int32_t w, int32_t h) {
    const uint16_t* src = canvas_plane(e, a);
    // The compositor does not clip: only the part of the rectangle on the
    // canvas is laid into the matching part of the buffer.
    const CanvasClip c = e.doc.clip_to_canvas(x, y, w, h);
    if (!src || !dst || c.empty() || !packed_rgba64_fits(w, h)) return;
    const LayerSlot& s = e.layers.slots[a];
    const uint16_t* mask = merge_mask_for(e, a);
    composite(src, c.x, c.y, c.w, c.h, e.doc.layer_stride, mask, dst, c.dx, c.dy, 4 * w, s.mode,
              mask ? kLayerMask : 0, s.opacity, 0, e.core.thread_count);
}

void merge_rect(Engine& e, uint16_t* dst, int32_t x, int32_t y, int32_t w, int32_t h) {
    const CanvasClip c = e.doc.clip_to_canvas(x, y, w, h);
    if (!dst || c.empty() || !packed_rgba64_fits(w, h)) return;
    for (int32_t j = 0; j < c.h; ++j)
        std::memset(dst + (static_cast<std::size_t>(c.dy + j) * static_cast<std::size_t>(w) + c.dx) * 4, 0,
                    static_cast<std::size_t>(c.w) * 8);
    // The background is copied, not blended, and only when shown exactly.
    if (e.layers.slots[kBackgroundSlot].visible == 1)
        get_rgba64_layer_rect(e, dst, 8 * w, kBackgroundSlot, x, y, w, h);
    for (int32_t slot = 2; slot < kLayerSlots; ++slot) {
        const LayerSlot& s = e.layers.slots[slot];
        if (s.pixels && s.visible != 0) merge_layer_into_rect(e, slot, dst, x, y, w, h);
    }
}

int32_t color_at_merged(Engine& e, int32_t x, int32_t y) {
    if (e.doc.W <= 0 || e.doc.H <= 0) return -1;
    x = x < 0 ? 0 : (x >= e.doc.W ? e.doc.W - 1 : x);
    y = y < 0 ? 0 : (y >= e.doc.H ? e.doc.H - 1 : y);
    HeapBuffer<uint16_t> px;
    if (!px.allocate(4)) return 0;
    merge_rect(e, px.data(), x, y, 1, 1);
    return color_form(px.data());
}

}  // namespace vel
