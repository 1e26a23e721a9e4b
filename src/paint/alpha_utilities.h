// Small per-pixel utilities on host-sized RGBA32 and RGBA64 images: alpha
// weighted by the mask and the texture map, premultiplying and
// un-premultiplying alpha, and loading a 24-bit picture into the current layer.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// The buffer (packed rows of w pixels) lies at canvas (x, y); only pixels on
// the canvas change. Nothing happens unless the mask is enabled or there is a
// texture map.
void adjust_rgba32_by_mask_and_texture(Engine& e, uint8_t* buffer, int32_t x, int32_t y, int32_t w,
                                       int32_t h);

void premultiply_rgba32(uint8_t* buffer, int32_t w, int32_t h);
// Un-premultiplies every pixel whose alpha is not 0; with `skip_opaque` also
// leaves alpha 255 alone.
void unpremultiply_rgba32(uint8_t* buffer, int32_t w, int32_t h, bool skip_opaque);
void premultiply_rgba64(uint16_t* buffer, int32_t w, int32_t h);
void unpremultiply_rgba64(uint16_t* buffer, int32_t w, int32_t h);

// Bytes B, G, R per pixel, rows `stride` bytes apart, into the current layer
// at full alpha.
void load_bgr24_into_current(Engine& e, const uint8_t* buffer, int32_t stride, int32_t w, int32_t h);

}  // namespace vel
