// The blend buffer: the colour the brush has picked up, loaded from a surface
// under the brush and mixed with the primary colour.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;
struct PaintState;

// The loaders read the brush size B, the primary colour and the blend
// strength (0: blending is off and nothing is loaded) of the brush settings.
//
// Loads the B x B square centred at (x, y) from `source` (canvas-sized
// RGBA64, row stride 4*W), tinted by `amount` (0..256) of the primary colour.
// With `keep` the colours of the clipped part stay.
void copy_blend_buffer(Engine& e, int32_t x, int32_t y, const uint16_t* source, int32_t amount, uint8_t keep);
// The mask maker's load: one mask value per blend pixel, mixed from the mask
// under the brush and a base value from the primary colour.
void copy_blend_buffer_mask(Engine& e, int32_t x, int32_t y, int32_t amount);
// Clears the first s x s pixels of the blend buffer.
void clear_blend_buffer(PaintState& p, int32_t s);
// Grey (289), invert (290), cut below (291) or lift above (292) the level.
void filter_blend_buffer(Engine& e, int32_t kind, int32_t level);

}  // namespace vel
