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

// Fills the rectangle with the colour mixed in at `opacity` 0..1 (1 and above
// replace the pixels), as fill_ellipse mixes.
bool fill_transparent_rect(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                           const PixelRect& rect, uint32_t colour, double opacity);

// An ellipse of centre (cx, cy) and radii rx, ry. `filled` 0 draws nothing
// and succeeds (outlines are not drawn by the engine). Mode 4 anti-aliases
// the edge: the ellipse is centred on the middle of pixel (cx, cy), each pixel
// is covered by 4 x 4 samples, and the colour is mixed in by the covered
// share (c / 16, each channel (v * k + d * (255 - k) + 127) / 255 with
// k = c * 255 / 16); any other mode fills the pixels whose centre is inside,
// as fill_ellipse. `opacity` above 1 counts as 1.
bool draw_ellipse(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  uint32_t colour, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t filled,
                  double opacity, int32_t mode);

}  // namespace vel::imaging
