// Solid drawing of the imaging library on 8-bit rasters of 1 to 4 bytes per
// pixel. A colour is packed with channel i in bits 8i..8i+7 (so a grey plane
// takes its value from the low byte). Everything is clipped to the raster.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Inclusive pixel rectangle.
struct PixelRect {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// Fills the rectangle with the colour; an empty or off-raster rectangle
// draws nothing and still succeeds.
bool fill_solid_rect(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                     const PixelRect& rect, uint32_t colour);

// Fills the ellipse of centre (cx, cy) and radii rx, ry: every pixel whose
// centre lies inside. `opacity` 0..1 mixes the colour over the raster (1 and
// above replace it).
bool fill_ellipse(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  uint32_t colour, int32_t cx, int32_t cy, int32_t rx, int32_t ry, double opacity);

}  // namespace vel::imaging
