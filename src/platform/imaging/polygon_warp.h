// The imaging library's quadrilateral warp: the picture inside a source
// quadrilateral is mapped projectively onto a destination quadrilateral.
#pragma once

#include <cstdint>

namespace vel::imaging {

// A corner: two 32-bit integers x, y.
struct QuadPoint {
    int32_t x, y;
};

// Maps src quad s1..s4 onto dst quad d1..d4 (corners in matching order); only pixels whose centres lie inside
// the destination quad are written; `subpixel` steps per pixel of the sampling grid (1..256, down to a power
// of two); `reserved1`/`reserved2` ignored; mode 0 nearest, else bilinear. `bpp` is 4. False on bad rasters
// or a degenerate quad.
bool polygon_warp(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                  int32_t dst_w, int32_t dst_h, int32_t dst_stride, const QuadPoint* s1, const QuadPoint* s2,
                  const QuadPoint* s3, const QuadPoint* s4, const QuadPoint* d1, const QuadPoint* d2,
                  const QuadPoint* d3, const QuadPoint* d4, int32_t subpixel, int32_t reserved1,
                  int32_t reserved2, int32_t mode);

}  // namespace vel::imaging
