// The imaging library's artistic and repair kernels on 8-bit colour rasters
// (RGB, or RGBA where `bpp` is taken). Rasters are row 0 on top with strides in
// bytes; source and destination are distinct blocks. Each returns true on
// success and false, writing nothing, on bad arguments or when scratch memory
// cannot be had. Where a channel mask is taken, bit i selects channel i and
// unselected channels are copied (or left) unchanged. Kernels that scatter
// marks draw them from a fixed internal seed, so equal inputs give equal bits.
#pragma once

#include <cstdint>

namespace vel::imaging {

// --- Tone -----------------------------------------------------------------

// In place, 255 - c on the colours; options bit 0 also inverts a fourth channel.
bool invert_image(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  int32_t options);
// In place on RGB: each channel to `levels` evenly spaced steps (levels < 2 takes 4: 0, 85, 170, 255).
bool posterize_rgb(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t levels);
// In place, colours c >= threshold become 255 - c (threshold 0 or above 255 takes 128).
bool solarize_image(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                    int32_t threshold);
// In place per-channel auto-levels: low_pct / high_pct percent of pixels clipped at each end, the rest spread
// over 0..255.
bool histogram_stretch(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                       double low_pct, double high_pct, int32_t channel_mask);

// --- Painterly ------------------------------------------------------------

// RGB: each pixel the mean colour of the most frequent bin in a (2 radius + 1) window; `levels` 1..256
// brightness bins; flags bit 0 circular window, bit 1 separate bins per channel.
bool oil_paint_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                   int32_t dst_stride, int32_t radius, int32_t levels, int32_t flags);
// RGB: smoothed, lightened washes with darkened edges, mixed over the source by `mix` 0..1; flags bit 0
// stronger edges, bit 1 paper grain.
bool watercolor_tint_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                         int32_t dst_stride, double mix, int32_t flags);
// RGB: soft-focus glow: a blur of `size` 0..1 (sigma up to 10 px) brightened by `glow` 0..1, screened (mode
// 0) or multiplied (mode != 0) and mixed in by `mix` 0..1.
bool gauzy_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
               int32_t dst_stride, double size, double glow, double mix, int32_t mode);

// --- Screens and marks ----------------------------------------------------

// RGB: dots on white, placed with probability darkness x density / 100; dot_size 0.. adds to a 1 px radius;
// style 0 black dots, else the picture's colours.
bool stipple(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
             int32_t dst_stride, int32_t density, int32_t dot_size, int32_t style);
// In place clustered-dot screen of `cell` px: one 45-degree screen on brightness, or (per_channel != 0) one
// screen per colour at 15, 75 and 0 degrees; colours become 0 or 255.
bool halftone(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride, int32_t cell,
              int32_t per_channel);
// In place on RGB: every pixel the colour C (R | G<<8 | B<<16) moved by up to `spread` percent of 255 at
// random; shared != 0 moves all three channels alike.
bool generate_colored_noise(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, uint32_t colour,
                            int32_t spread, int32_t shared);
// RGB: craquelure from cell noise; spacing_style 0..12 widens the cells (16 px + 8 per step), depth 0..100
// percent, light != 0 cracks lighten instead of darken.
bool crackle_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, int32_t spacing_style, int32_t depth, int32_t light);
// Packed RGB (rows w * 3): pen strokes on white, more where darker, drawn across the gradient; style 0
// hatching, else loops; coloured != 0 inks in the picture's colour; density 0..100.
bool scribble(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t style,
              int32_t coloured, int32_t density);
// In place on RGB: a raised frame `width` px wide; profile 0 flat, 1 linear, 2 and up rounded falloff; flags
// unused; top/left/bottom/right shades 0..255 (127 neutral), strength 0.. percent.
bool shade_bevel_edge(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, int32_t width, int32_t profile,
                      int32_t flags, int32_t top, int32_t left, int32_t bottom, int32_t right,
                      int32_t strength);

// --- Sharpening and repair ------------------------------------------------

// c + strength (c - box mean over a (2 radius + 1) window), clamped; strength 0 copies.
bool sharpen_more(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
                  int32_t src_stride, int32_t dst_stride, int32_t radius, double strength,
                  int32_t channel_mask);
// c + amount (c - Gaussian(sigma)) where |c - Gaussian| exceeds `threshold` 0..255, else c.
bool unsharp_mask(const uint8_t* src, int32_t width, int32_t height, int32_t bpp, int32_t src_stride,
                  uint8_t* dst, int32_t dst_stride, int32_t threshold, double amount, double sigma,
                  int32_t channel_mask);
// Where a channel differs from its (2 radius + 1) window median by more than `threshold`, it moves to the
// median by `mix` 0..1.
bool dust_and_scratches(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t bpp,
                        int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t threshold, double mix,
                        int32_t channel_mask);

}  // namespace vel::imaging
