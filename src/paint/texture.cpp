// Turning a layer into a blob shape, and keying out one colour of a host image.
#include "paint/texture.h"

#include "core/arith.h"
#include "core/engine.h"

namespace vel {

void create_blob_from_image(Engine& e, int32_t slot, int32_t mode) {
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    if (!s || s->width <= 0 || s->height <= 0 || s->pitch < 4 * s->width) return;
    if (s->pixels.size() < static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->height)) return;
    for (int32_t y = 0; y < s->height; ++y) {
        uint16_t* px = s->pixels.data() + static_cast<std::size_t>(y) * s->pitch;
        for (int32_t x = 0; x < s->width; ++x, px += 4) {
            const uint32_t g = (uint32_t{px[0]} + px[1] + px[2]) / 3;
            if (mode != 1) {
                px[0] = px[1] = px[2] = 0x7FFF;
            } else if (g >= 0x7FFF) {
                // Pulled down towards the middle grey in proportion to how
                // light the pixel is.
                const double k = (g - 0x7FFF) / 65534.0;
                for (int c = 0; c < 3; ++c) px[c] = static_cast<uint16_t>(trunc_i32(px[c] - px[c] * k));
            } else {
                const double k = (0x7FFF - g) / 65534.0;
                for (int c = 0; c < 3; ++c)
                    px[c] = static_cast<uint16_t>(trunc_i32(px[c] + k * (65535 - px[c])));
            }
            // Blob-locked painting only writes above 0x1FFF: solid parts of
            // the shape keep at least 10239 so that they stay paintable.
            if (px[3] > 0x1FFF) px[3] = static_cast<uint16_t>(trunc_i32(g * 0.843 + 10239));
        }
    }
}

void set_alpha_from_rgba_image_color(Engine& e, uint8_t* buffer, int32_t r, int32_t g, int32_t b) {
    if (!buffer) return;
    uint8_t* px = buffer;
    for (std::size_t n = e.doc.pixel_count(); n > 0; --n, px += 4)
        if (px[0] == r && px[1] == g && px[2] == b) px[3] = 0;
}

}  // namespace vel
