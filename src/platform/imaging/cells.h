// Kernels that rebuild a raster from parts of itself, in place (bpp 1..8).
// False, changing nothing, on bad arguments.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Mosaic: square cells of `cell` pixels from the top-left corner, each filled
// with the rounded mean of the pixels it covers (every channel); cell 1
// keeps the picture.
bool mosaic(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t cell);

// Deinterlace: rebuilds every other row. Bit 0 of `mode` picks the odd rows
// (else the even ones); bit 2 interpolates each from the rows above and below
// (else the row above is repeated; the top row, having none, takes the one
// below).
bool deinterlace(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t mode);

}  // namespace vel::imaging
