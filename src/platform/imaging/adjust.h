// Point and small-neighbourhood adjustments of the imaging library: sharpen
// and saturation. Rasters are 8-bit channels, row 0 on top, strides in bytes.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Laplacian sharpen from `src` into the distinct `dst`: each selected channel
// becomes c + (8c - sum of its eight neighbours) * amount / 100, clamped to
// 0..255 (amount 100 is the classic 3 x 3 sharpen kernel). Edge pixels repeat.
// Unselected channels (bit i of channel_mask for channel i) are copied.
bool sharpen_image(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                   uint8_t* dst, int32_t dst_stride, int32_t amount, int32_t channel_mask);

// Scales each pixel's distance from its own grey ((77 R + 150 G + 29 B) >> 8)
// in place, on RGB or RGBA (bpp 3 or 4; alpha is kept). A factor of 1 keeps
// the image; above 1 it strengthens colour; below 1 it fades towards grey as
// 1 / (2 - factor), so 0 halves the saturation and no factor inverts colours.
bool modify_saturation(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                       double factor);

}  // namespace vel::imaging
