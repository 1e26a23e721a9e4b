// Merging one layer into another or into a host buffer, and flattening the
// layer stack; every one of them goes through the compositor.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Layer a over layer b in place, whole canvas, with a's mode and opacity.
void merge_layer(Engine& e, int32_t a, int32_t b);
// Layer a's rectangle (x, y, w, h) over a w x h RGBA64 buffer at (0, 0). Both
// take the part of the rectangle on the canvas into the matching part of the
// buffer and leave the rest of the buffer as it was.
void merge_layer_into_rect(Engine& e, int32_t a, uint16_t* dst, int32_t x, int32_t y, int32_t w, int32_t h);
// The flattened picture of the rectangle into a w x h RGBA64 buffer.
void merge_rect(Engine& e, uint16_t* dst, int32_t x, int32_t y, int32_t w, int32_t h);
// The flattened colour at (x, y) as 0x00RRGGBB, or -1 where it is transparent.
int32_t color_at_merged(Engine& e, int32_t x, int32_t y);

}  // namespace vel
