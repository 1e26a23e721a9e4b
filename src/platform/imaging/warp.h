// The push warp of the imaging library: pixels near one point are carried
// toward another with a smooth fall-off, as a finger pushes wet paint.
#pragma once

#include <cstdint>

#include "platform/imaging/fill.h"

namespace vel::imaging {

// Writes into `dst` (same size and layout as `src`, 1..4 bytes per pixel) the
// source pushed from `from` to `to`. Reach: `radius` pixels around `to`, or
// when `radius` is 0 or less twice the push distance, at least 8 pixels.
// Strength: the pixel at `from` lands exactly on `to`; a destination pixel at
// distance d from `to` moves by the push times (1 - (d / reach)^2)^2, so the
// displacement falls smoothly to nothing at the reach. Pixels are sampled
// bilinearly, positions beyond the edges taking the edge pixel; outside the
// reach the source is copied unchanged.
bool push_image(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint8_t* dst,
                PixelPoint from, PixelPoint to, int32_t radius);

}  // namespace vel::imaging
