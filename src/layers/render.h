// The view renderer: draws a rectangle of the document into the host's 24-bit
// B, G, R bitmap at 1:1, reduced or enlarged by an integer factor.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Draws the canvas rectangle (x, y, w, h) at the view scale, starting at the
// bitmap's first byte, rows `stride` bytes apart. Writes only the pixels of
// the rendered area; draws nothing without a current layer with pixels, a
// view size, or a usable scale.
void render_view(Engine& e, uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace vel
