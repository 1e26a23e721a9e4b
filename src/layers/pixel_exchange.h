// Moving layer pixels to and from the host: loaders, readers, fills and
// accessors. Channels convert 16 -> 8 bits by the high byte and 8 -> 16 bits
// by << 8 (255 becomes 65280).
#pragma once

#include <cstdint>

namespace vel {

struct Engine;
struct LayerSlot;

// The slot's plane when it can be addressed as a canvas-sized layer (canvas
// width, height and row pitch), else null. Calls that walk the canvas over a
// layer go through this so that a layer of another size is never overrun.
uint16_t* canvas_plane(Engine& e, int32_t slot);

// Rows y .. y+h-1, columns x .. x+w-1 of a layer, unchanged, into an RGBA64
// buffer with `stride` bytes per row. Rectangles off the canvas are refused.
void get_rgba64_layer_rect(Engine& e, uint16_t* dst, int32_t stride, int32_t slot, int32_t x, int32_t y,
                           int32_t w, int32_t h);

}  // namespace vel
