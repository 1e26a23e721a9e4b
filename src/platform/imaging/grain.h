// Grain (noise) added to RGB or RGBA rasters in place (bpp 3 or 4). Amounts are in
// hundredths of a level. Every draw comes from a counter-based generator keyed
// by the seed, the pixel's place and the channel, so a picture gets the same
// grain on every run and every target. `mono` set draws one value per pixel
// for all its channels (greys stay grey); channels are those of
// `channel_mask` (7 = the colours). False, changing nothing, on bad arguments.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Normal noise of deviation amount / 100 about mean / 100 levels.
bool add_gaussian_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                        int32_t mean, int32_t seed, int32_t mono, int32_t channel_mask);
// One-sided speckle: exponential draws of mean amount / 100, added.
bool add_negative_exp_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                            int32_t mono, int32_t channel_mask);
// Rayleigh draws of scale amount / 100, added.
bool add_rayleigh_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                        int32_t mono, int32_t channel_mask);
// Even noise in -amount / 100 .. amount / 100 about mean / 100 levels.
bool add_uniform_noise(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t amount,
                       int32_t mean, int32_t seed, int32_t mono, int32_t channel_mask);

}  // namespace vel::imaging
