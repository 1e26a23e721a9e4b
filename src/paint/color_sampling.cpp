/*
 * Finds one pixel in a host plane, a layer slot or the undo back buffer by handing each plane's
 * size and length to clamped_pixel, which does the bounds checks. The result points into the plane
 * itself, so it is valid only as long as that buffer.
 */
#include "paint/color_sampling.h"

#include <algorithm>

#include "core/engine.h"
#include "layers/pixel_exchange.h"

namespace vel {

const uint16_t* clamped_pixel(const uint16_t* plane, std::size_t values, int32_t w, int32_t h, int32_t pitch,
                              int32_t x, int32_t y) {
    if (!plane || w <= 0 || h <= 0 || pitch < 4) return nullptr;
    // std::clamp needs an upper bound not below the lower, which the test for w and h above
    // ensures.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    // pitch counts 16-bit values, not pixels, so only x is multiplied by 4.
    const std::size_t at =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + 4 * static_cast<std::size_t>(x);
    if (at + 4 > values) return nullptr;
    return plane + at;
}

const uint16_t* sample_host_plane(const Engine& e, const uint16_t* plane, int32_t x, int32_t y) {
    // The host's plane is canvas-sized by contract; its length is not known.
    return clamped_pixel(plane, e.doc.pixel_count() * 4, e.doc.W, e.doc.H, e.doc.layer_stride, x, y);
}

const uint16_t* sample_slot(const LayerSlot* slot, int32_t x, int32_t y) {
    if (!slot || !slot->pixels) return nullptr;
    return clamped_pixel(slot->pixels.data(), slot->pixels.size(), slot->width, slot->height, slot->pitch, x,
                         y);
}

const uint16_t* sample_back_buffer(const Engine& e, int32_t x, int32_t y) {
    const HeapBuffer<uint16_t>& b = e.history.back_image;
    return clamped_pixel(b.data(), b.size(), e.doc.W, e.doc.H, e.doc.layer_stride, x, y);
}

}  // namespace vel
