// Reading single pixels back for the host's colour picker and pick-up tools.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct Engine;
struct LayerSlot;

// The pixel of a w x h RGBA64 plane (`pitch` 16-bit units per row, `values`
// units in all) nearest to (x, y): coordinates outside are clamped onto the
// edge. Null when the plane is absent or cannot hold that pixel.
const uint16_t* clamped_pixel(const uint16_t* plane, std::size_t values, int32_t w, int32_t h, int32_t pitch,
                              int32_t x, int32_t y);

// The samplers' planes: a canvas-sized host plane, a layer slot (its own size
// and pitch), and the undo back buffer. Null when there is nothing to read.
const uint16_t* sample_host_plane(const Engine& e, const uint16_t* plane, int32_t x, int32_t y);
const uint16_t* sample_slot(const LayerSlot* slot, int32_t x, int32_t y);
const uint16_t* sample_back_buffer(const Engine& e, int32_t x, int32_t y);

}  // namespace vel
