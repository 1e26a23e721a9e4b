// The one layer compositor: every merge, flatten, stroke commit and paste goes
// through it. The view renderer reuses its per-mode arithmetic.
#pragma once

#include <cstdint>

namespace vel {

// Lays a width x height rectangle of `source` (RGBA64, pitches in 16-bit
// units) over `dest` with merge mode `mode`. `mask_layer`, addressed exactly
// like the source, weights the source when `mask_mode` is 38 (Layer Mask).
// `opacity` is 0..256; with `preserve_alpha` the destination's alpha is never
// written. Callers pass rectangles inside both images: nothing is clipped.
// With `threads` above 1 the rows are split over that many threads; the
// result is the same.
void composite(const uint16_t* source, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
               int32_t src_pitch, const uint16_t* mask_layer, uint16_t* dest, int32_t dst_x, int32_t dst_y,
               int32_t dst_pitch, int32_t mode, int32_t mask_mode, int32_t opacity, uint8_t preserve_alpha,
               int32_t threads = 1);

struct Engine;
struct LayerSlot;

// Lays a canvas-sized RGBA32 image over a canvas-sized layer plane, widening
// every byte by << 8. Does nothing when the scratch copy cannot be allocated.
void MergeRGBA32IntoLayer(Engine& e, const uint8_t* image, uint16_t* plane, int32_t mode, int32_t mask_mode,
                          int32_t opacity, uint8_t preserve_alpha);

// The slot that masks `slot` in merges (slot+1 when it pairs), or null.
const uint16_t* merge_mask_for(Engine& e, int32_t slot);

}  // namespace vel
