// Blur kernels of the imaging library.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Box-style blur of an 8-bit raster of `bpp` channels from `src` into `dst`;
// `amount` 0..100 is the strength, `passes` how often it is applied.
bool blur_image(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride, uint8_t* dst,
                int32_t dst_stride, int32_t amount, int32_t passes);

// Gaussian blur of an 8-bit raster of `bpp` channels in place with the given
// radius (standard deviation in pixels).
bool gaussian_blur(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride, double radius);

}  // namespace vel::imaging
