// Rotation by any angle about the picture's centre.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging {

// The size of the rotated picture: the rotated rectangle's bounding box,
// rounded to whole pixels; 0 x 0 for an unusable size or angle.
void rotated_size(float radians, int32_t width, int32_t height, int32_t& out_width, int32_t& out_height);

// Rotates `src` counter-clockwise by `radians` into `dst` (out_w x out_h from
// rotated_size, `dst_bytes` long), centre on centre. Destination pixels whose
// source falls outside the picture are left as they are. Mode 0 takes the
// nearest source pixel; mode 2 interpolates bilinearly, fading the edges.
bool rotate(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride, uint8_t* dst,
            int32_t out_width, int32_t out_height, int32_t dst_stride, std::size_t dst_bytes, float radians,
            int32_t mode);

}  // namespace vel::imaging
