// Window filters from `src` into the distinct `dst` over the (2 radius + 1)
// square around each pixel, edge pixels repeating beyond the edges (bpp 1..8;
// bit i of `channel_mask` selects channel i, the others are copied). The cost
// per pixel does not grow with the radius. Radius 0 copies. False, storing
// nothing, on bad arguments or when scratch memory cannot be had.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Plain mean (a box blur).
bool arithmetic_mean_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                            int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t channel_mask);
// exp(mean of ln(c + 1)) - 1: bright specks fade, the picture darkens a little.
bool geometric_mean_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                           int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t channel_mask);
// n / sum of 1 / (c + 1), less 1: bright specks vanish, dark detail spreads.
bool harmonic_mean_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                          int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t channel_mask);
// Largest value (dilation) and smallest value (erosion) of the window.
bool maximum_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                    int32_t dst_stride, int32_t radius, int32_t channel_mask);
bool minimum_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                    int32_t dst_stride, int32_t radius, int32_t channel_mask);
// (smallest + largest + 1) / 2 of the window.
bool midpoint_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                     int32_t dst_stride, int32_t radius, int32_t channel_mask);
// Median of the window, per channel.
bool median_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                   int32_t dst_stride, int32_t radius, int32_t channel_mask);

// Despeckle in place: a channel value that is the strict largest or smallest
// of its 3 x 3 window takes the window's median; flat areas and edges stay.
bool despeckle(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t channel_mask);

}  // namespace vel::imaging
