// Colour gradients of the imaging library on 8-bit rasters of 1 to 4 bytes
// per pixel. A stop colour is a four-byte record B, G, R, T (the Windows
// colour-quad order); a pixel takes R, G, B, T in its channels 0..3 (as many
// as it has), so an RGBA pixel receives the stop's fourth byte as alpha.
// Positions are percentages along the gradient, ascending.
#pragma once

#include <cstdint>

namespace vel::imaging {

// The gradient runs from (x0, y0), at 0 %, to (x1, y1), at 100 %, measured
// along that line from each pixel's top-left corner; pixels before the first
// stop or after the last take that stop's colour. Between two stops each
// channel is c0 + (c1 - c0) * f in double, f the share of the way, rounded to
// the nearest value. Mode 1 is the only mode; `opacity` 1 and above replace
// the pixels, less mixes as the solid fills do.
bool gradient_linear(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride, double x0,
                     double y0, double x1, double y1, const uint8_t* colours, const double* positions,
                     int32_t count, int32_t mode, double opacity);

// The same around the centre (cx, cy): 0 % at the centre, 100 % at `radius`
// pixels. A radius that is not positive puts every pixel past the end. Mode 0
// is the only mode.
bool gradient_radial(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                     double radius, double cx, double cy, const uint8_t* colours, const double* positions,
                     int32_t count, int32_t mode, double opacity);

}  // namespace vel::imaging
