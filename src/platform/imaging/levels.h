// Point adjustments of the imaging library, in place on RGB or RGBA rasters
// (bpp 3 or 4; 8-bit channels, row 0 on top, stride in bytes). Alpha is never
// changed. Each returns false, changing nothing, on bad arguments.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Brightness and contrast, each -1..1 (0 keeps the picture): each colour
// becomes (c - 127.5) tan((contrast + 1) pi / 4) + 127.5 + 255 brightness.
// `mode` is accepted for the call's form; alpha stays as it is.
bool adjust_brightness_contrast(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                                double brightness, double contrast, int32_t mode);

// Brightness (luma) equalised into lo..hi (0..255), every colour shifted by
// its pixel's change of luma, so greys stay grey and hues are kept.
bool brightness_histogram_equalize(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t lo,
                                   int32_t hi);

// Auto-levels on luma: the darkest lo_percent and the lightest hi_percent of
// the pixels are clipped and the luma range between them is stretched to
// 0..255 with one gain for R, G and B.
bool brightness_histogram_stretch(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                                  double lo_percent, double hi_percent);

// The same stretch on HSL lightness, hue and saturation kept. `flags` is
// accepted for the call's form.
bool brightness_histogram_stretch_hsl(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                                      double lo_percent, double hi_percent, int32_t flags);

// Gamma 0..2 (1 keeps the picture; held at 0.01 and above): each colour
// becomes 255 (c / 255)^(1 / gamma). `mode` is accepted for the call's form.
bool adjust_gamma(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, double gamma, int32_t mode);

// Per-channel histogram equalisation into lo..hi, on the colour channels
// whose bit is set in `channel_mask` (bit 3, alpha, is ignored).
bool histogram_equalize(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t lo,
                        int32_t hi, int32_t channel_mask);

// Colour balance: shadows, midtones and highlights each take three shifts
// -100..100 (cyan-red, magenta-green, yellow-blue), weighted by how dark,
// middle or light the pixel's luma is; `lightness` -100..100 shifts every
// colour. All zero keeps the picture. `preserve` is accepted for the form.
bool adjust_color_balance(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                          const int32_t shadows[3], const int32_t midtones[3], const int32_t highlights[3],
                          int32_t lightness, int32_t preserve);

// Duotone: tones run from black through the ink to white. `ink` is
// R + G 256 + B 65536 with each component a percentage 0..100.
bool duotone(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t ink, int32_t mode);

// Black and white by a luma band: white where lo <= luma <= hi (a hi of 254
// or more counts as 255), black elsewhere, on the colour channels of the mask.
bool threshold(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t lo, int32_t hi,
               int32_t channel_mask);

// Tint: the chroma (the I and Q of YIQ) turned by `degrees` about the grey
// axis, luma kept; a whole number of turns keeps the picture exactly.
bool adjust_tint(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t degrees,
                 int32_t mode);

// The luma every tone kernel uses: (77 R + 150 G + 29 B + 128) >> 8.
inline uint32_t luma8(uint32_t r, uint32_t g, uint32_t b) {
    return (77 * r + 150 * g + 29 * b + 128) >> 8;
}

}  // namespace vel::imaging
