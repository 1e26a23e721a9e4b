// Blur kernels of the imaging library. Rasters are 8-bit channels, row 0 on
// top, strides in bytes; source and destination are distinct blocks. Bit i of
// `channel_mask` selects channel i (15 = all four of RGBA, 7 = the colours of
// RGB or RGBA, 1 = a grey plane); unselected channels are copied unchanged.
// Each returns false, storing nothing, on bad sizes or when scratch memory
// cannot be had. Pixels beyond the edges repeat the edge pixels.
#pragma once

#include <cstdint>

namespace vel::imaging {

// 3 x 3 box blur mixed with the original: `amount` 0..100 is the share of the
// blurred value (100 gives the plain 3 x 3 mean).
bool blur_image(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                uint8_t* dst, int32_t dst_stride, int32_t amount, int32_t channel_mask);

// Box blur over a (2 radius + 1) square window, mixed with the original by
// `strength` 0..1; radius 0 copies the source.
bool blur_more(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
               int32_t src_stride, int32_t dst_stride, int32_t radius, float strength, int32_t channel_mask);

// Gaussian blur with standard deviation `radius` pixels. Small radii use the
// exact kernel (cut at three deviations); from 3 up, three box passes of
// matching variance stand in for it, so the cost does not grow with the radius.
bool gaussian_blur(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                   uint8_t* dst, int32_t dst_stride, double radius, int32_t channel_mask);

}  // namespace vel::imaging
