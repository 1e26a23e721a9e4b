// Motion, radial and zoom blur from `src` into the distinct `dst`
// (bpp 1..8): the mean of `samples` (at least 2, at most 1000) bilinear
// samples taken along a path through each pixel, positions beyond the edges
// taking the edge pixels. Mode 0: a straight segment of `length` pixels
// centred on the pixel at `angle` degrees (0 runs to the right, 90 down);
// mode 1: an arc of `length` degrees about the canvas centre; mode 2: a
// radial span of `length` percent about the canvas centre. A length of 0
// copies. False, storing nothing, on bad arguments.
#pragma once

#include <cstdint>

namespace vel::imaging {

bool motion_blur(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, int32_t bpp, double angle, double length, int32_t samples, int32_t mode);

}  // namespace vel::imaging
