// Region fills of the imaging library: the connected flood fill, the
// connected colour-match mask and the colour replace. Colours are packed with
// channel i in bits 8i..8i+7. The colour distance between two pixels is the
// sum of the squared differences of the compared channels; a pixel matches
// when that sum is at most the tolerance.
#pragma once

#include <cstdint>

namespace vel::imaging {

struct PixelPoint {
    int32_t x = 0, y = 0;
};

// Fills the region connected to `seed` whose pixels match the seed pixel's
// colour channels (the first three, or all of a 1- or 2-byte pixel) with
// those channels of `colour`; other channels (alpha) stay. Mode 1 joins the
// four edge neighbours of a pixel, mode 0 all eight; other modes fail. The
// region is walked one row span at a time with an explicit stack, so a region
// of any size needs no deeper call chain. False for a seed off the raster or
// when the scratch memory cannot be had.
bool flood_fill(uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, PixelPoint seed,
                uint32_t colour, int32_t mode, int32_t tolerance);

// Marks with 1 in `mask` (one byte per pixel, rows `mask_stride` bytes
// apart; unmarked bytes are left as they are) the region connected to `seed`
// whose pixels match the seed pixel on the channels whose byte in
// `channel_bytes` is nonzero (byte i selects channel i; channels beyond the
// pixel size are ignored). Mode as for flood_fill.
bool color_match_mask(const uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint8_t* mask,
                      int32_t mask_stride, PixelPoint seed, uint32_t channel_bytes, int32_t mode,
                      int32_t tolerance);

// Every pixel whose colour channels match `from` takes the colour channels
// of `to` (mode 0) or every channel of `to`, alpha included (mode 2).
bool color_replace(uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint32_t from,
                   uint32_t to, int32_t tolerance, int32_t mode);

}  // namespace vel::imaging
