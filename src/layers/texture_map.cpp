/*
 * Turns a layer's 16-bit colour into the paint state's grey map, one byte a pixel, and frees that
 * map again. The buffer is allocated when there is none and refilled in place by later calls until
 * it is released.
 */
#include "layers/texture_map.h"

#include "core/engine.h"
#include "core/errors.h"

namespace vel {

void create_texture(Engine& e, int32_t slot) {
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    const std::size_t n = e.doc.pixel_count();
    // Its own message also where a layer change builds the map.
    guarded("CreateTexture Excpt", [&] {
        if (!e.paint.texture_map) e.paint.texture_map.allocate_or_throw(n);
    });
    if (!e.paint.texture_map) return;
    if (!s || s->pixels.size() < n * 4 || e.paint.texture_map.size() < n) return;
    const uint16_t* px = s->pixels.data();
    uint8_t* out = e.paint.texture_map.data();
    for (std::size_t i = 0; i < n; ++i, px += 4) {
        // Dividing the sum by 768 (3 * 256) gives the mean as 8 bits, held to 4..250: three
        // samples of 65280 give 255, stored as 250, and black is stored as 4.
        const uint32_t t = (uint32_t{px[0]} + px[1] + px[2]) / 768;
        out[i] = static_cast<uint8_t>(t > 250 ? 250 : (t < 4 ? 4 : t));
    }
}

void delete_texture(PaintState& p) {
    p.texture_map.release();
}

}  // namespace vel
