#include "layers/pixel_exchange.h"

#include <cstring>

#include "core/engine.h"
#include "layers/merging.h"

namespace vel {

uint16_t* canvas_plane(Engine& e, int32_t slot) {
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    if (!s || s->pixels.size() < e.doc.pixel_count() * 4) return nullptr;
    return s->pixels.data();
}

void get_rgba64_layer_rect(Engine& e, uint16_t* dst, int32_t stride, int32_t slot, int32_t x, int32_t y,
                           int32_t w, int32_t h) {
    const uint16_t* plane = canvas_plane(e, slot);
    if (!plane || !dst || !rect_inside_canvas(e, x, y, w, h)) return;
    auto* out = reinterpret_cast<uint8_t*>(dst);
    for (int32_t r = 0; r < h; ++r) {
        const uint16_t* row = plane +
                              static_cast<std::size_t>(y + r) * static_cast<std::size_t>(e.doc.layer_stride) +
                              static_cast<std::size_t>(x) * 4;
        std::memcpy(out + static_cast<std::ptrdiff_t>(r) * stride, row, static_cast<std::size_t>(w) * 8);
    }
}

}  // namespace vel
