/*
 * Adjusts alpha and colour in host images and loads 24-bit pictures into the current layer. The
 * 8-bit premultiply pair hands its work to the imaging library, while the 16-bit pair does the
 * arithmetic here. The mask-and-texture weighting changes only alpha and reads the weight at each
 * pixel's canvas position.
 */
#include "paint/alpha_utilities.h"

#include <algorithm>

#include "core/arith.h"
#include "core/engine.h"
#include "layers/mask_weight.h"
#include "layers/pixel_exchange.h"
#include "platform/imaging/kernels.h"

namespace vel {
namespace {

std::size_t pixel_count(int32_t w, int32_t h) {
    // An empty or negative size gives 0, so the 16-bit loops do not run.
    return (w > 0 && h > 0) ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
}

}  // namespace

void adjust_rgba32_by_mask_and_texture(Engine& e, uint8_t* buffer, int32_t x, int32_t y, int32_t w,
                                       int32_t h) {
    const MaskTextureWeight weight = mask_texture_weight(e);
    const CanvasClip c = e.doc.clip_to_canvas(x, y, w, h);
    std::size_t bytes = 0;
    if (!buffer || !weight.active() || c.empty() || !area_count(w, h, 4, bytes)) return;
    for (int32_t j = 0; j < c.h; ++j) {
        // The buffer is stepped by its own width w and the weight by the canvas width W; c.dx and
        // c.dy lead to the first buffer pixel that lies on the canvas.
        uint8_t* px = buffer + (static_cast<std::size_t>(c.dy + j) * static_cast<std::size_t>(w) + c.dx) * 4;
        const std::size_t row = static_cast<std::size_t>(c.y + j) * static_cast<std::size_t>(e.doc.W) + c.x;
        for (int32_t i = 0; i < c.w; ++i, px += 4) {
            const uint32_t q = weight.at(row + static_cast<std::size_t>(i));
            // A weight of 65535 keeps alpha exactly; 32768 takes 255 to 127.
            px[3] = static_cast<uint8_t>(trunc_i32((q / 65535.0) * px[3]));
        }
    }
}

// Packed host buffers go through the imaging library's one rule.
void premultiply_rgba32(uint8_t* buffer, int32_t w, int32_t h) {
    // The upper limit keeps the row stride w * 4 within 32 bits.
    if (w > 0 && w <= INT32_MAX / 4) imaging::premultiply_rgba(buffer, w, h, w * 4);
}

void unpremultiply_rgba32(uint8_t* buffer, int32_t w, int32_t h, bool skip_opaque) {
    if (w > 0 && w <= INT32_MAX / 4) imaging::unpremultiply_rgba(buffer, w, h, w * 4, skip_opaque);
}

void premultiply_rgba64(uint16_t* buffer, int32_t w, int32_t h) {
    if (!buffer) return;
    uint16_t* px = buffer;
    for (std::size_t n = pixel_count(w, h); n > 0; --n, px += 4) {
        const uint32_t a = px[3];
        // Transparent pixels keep their colour instead of being set to black.
        if (a == 0) continue;
        // Colour 40000 at alpha 32768 becomes 20000; un-premultiplying that gives 39999, since
        // both directions cut the fraction.
        for (int c = 0; c < 3; ++c) px[c] = static_cast<uint16_t>(trunc_i32(px[c] * (a / 65535.0)));
    }
}

void unpremultiply_rgba64(uint16_t* buffer, int32_t w, int32_t h) {
    if (!buffer) return;
    uint16_t* px = buffer;
    for (std::size_t n = pixel_count(w, h); n > 0; --n, px += 4) {
        const uint32_t a = px[3];
        // Also keeps the division below from dividing by zero.
        if (a == 0) continue;
        // The limit matters where colour exceeds alpha: 50000 at alpha 32768 works out at 99998
        // and is stored as 65535.
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<uint16_t>(std::min(trunc_i32(px[c] / (a / 65535.0)), 65535));
    }
}

void load_bgr24_into_current(Engine& e, const uint8_t* buffer, int32_t stride, int32_t w, int32_t h) {
    const Document& d = e.doc;
    uint16_t* plane = current_canvas_plane(e);
    if (!buffer || !plane) return;
    // Layer pixels outside the overlap keep their contents.
    const int32_t rows = std::min(d.H, h);
    const int32_t cols = std::min(d.W, w);
    for (int32_t j = 0; j < rows; ++j) {
        const uint8_t* src = buffer + static_cast<std::ptrdiff_t>(j) * stride;
        uint16_t* px = plane + static_cast<std::size_t>(j) * d.W * 4;
        for (int32_t i = 0; i < cols; ++i, src += 3, px += 4) {
            // Red comes from the third byte and blue from the first. A byte of 255 becomes 65280,
            // while alpha is set to the full 65535.
            px[0] = static_cast<uint16_t>(src[2] * 256);
            px[1] = static_cast<uint16_t>(src[1] * 256);
            px[2] = static_cast<uint16_t>(src[0] * 256);
            px[3] = 65535;
        }
    }
}

}  // namespace vel
