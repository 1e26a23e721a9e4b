// The imaging library's general kernels. Rasters are 8-bit channels, row 0 on
// top, strides in bytes; source first, then destination. Every operation
// returns true on success and false on failure, and stores nothing on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/raster.h"

namespace vel::imaging {

// Draws `src` onto `dst` with its top-left at (x, y), opacity 1.0: the pixels
// are copied unchanged and clipped to the destination. `bpp` is 1, 2, 3, 4 or
// 8 bytes per pixel (2 and 8 serve 16-bit masks and RGBA64 planes).
bool overlay(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
             int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t x, int32_t y, int32_t bpp);

// Resampling of 8-bit rasters with `bpp` channels (1..8) to dst_w x dst_h.
// Bilinear and bicubic sample the source at the centre of each destination
// pixel with a fixed reach (2 and 4 source pixels); nearest takes the source
// pixel under that centre; decimate averages the exact area each destination
// pixel covers (it serves enlarging too, as a box).
bool resize_bilinear(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                     int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);
bool resize_bicubic(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                    int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);
bool resample_nearest(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                      int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);
bool decimate(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
              int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);

// The named filter kernels of the resampler, by exact name, indices 0..13:
// "Box", "Triangle", "Hamming", "Gaussian", "Bell", "B-Spline", "Cubic 1"
// (cubic B = 0, C = 0.75), "Cubic 2" (B = 0, C = 1), "Lanczos3", "Mitchell",
// "Sinc" (cut at 4), "Hermite", "Hanning", "Catrom"; -1 when the name is not
// one of them. When shrinking, the kernels widen with the scale so that every
// source pixel contributes.
int32_t resample_filter_index(const char* name);
bool resize_filtered(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                     int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp, int32_t filter_index);

// The same resamplers on 16-bit channels (`channels` 1..8, strides in bytes,
// even), so that RGBA64 pictures are scaled as whole 16-bit values.
bool resize_bilinear16(const uint16_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint16_t* dst,
                       int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t channels);
bool decimate16(const uint16_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint16_t* dst,
                int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t channels);

// One grey byte per pixel from RGB or RGBA (bpp 3 or 4), the luma
// (77 R + 150 G + 29 B + 128) >> 8; alpha is ignored.
bool to_grayscale8(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, int32_t bpp, uint8_t* dst,
                   int32_t dst_stride);
// Swaps bytes 0 and 2 of every 4-byte pixel in place.
bool swap_rb(uint8_t* pixels, int32_t w, int32_t h, int32_t stride);

// Copies the w x h rectangle at (x, y) of the source; false unless the
// rectangle lies wholly inside the source.
bool crop(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, int32_t x, int32_t y,
          int32_t w, int32_t h, uint8_t* dst, int32_t dst_stride, int32_t bpp);
// Quarter turns: dst is h x w; left is counter-clockwise.
bool rotate_left(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, int32_t bpp);
bool rotate_right(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                  int32_t dst_stride, int32_t bpp);
// Mirrors in place: left to right, and top to bottom. The vertical flip takes
// the bytes of one row (w * bpp), as it needs no pixel size.
bool flip_horizontal(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, int32_t bpp);
bool flip_vertical(uint8_t* pixels, int32_t row_bytes, int32_t h, int32_t stride);

// Splits an interleaved raster into planes (one byte per pixel, rows of w
// bytes) and combines planes back; a null plane skips that channel.
bool split_channels(const uint8_t* src, int32_t w, int32_t h, int32_t stride, int32_t bpp,
                    uint8_t* const* planes);
bool combine_channels(const uint8_t* const* planes, int32_t w, int32_t h, uint8_t* dst, int32_t stride,
                      int32_t bpp);

// Alpha premultiplication of RGBA32 in place. Premultiplying scales each
// colour by alpha as (a / 255) * (c + 1), cut toward zero, and leaves alpha 0
// and 255 alone; un-premultiplying divides by a / 255 (at most 255) and skips
// alpha 0, and alpha 255 too with `skip_opaque`.
bool premultiply_rgba(uint8_t* pixels, int32_t w, int32_t h, int32_t stride);
bool unpremultiply_rgba(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, bool skip_opaque);

// RGB24 to RGBA32 with the given alpha, and RGBA32 to RGB24 dropping it.
bool rgb_to_rgba(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, uint8_t alpha);
bool rgba_to_rgb(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride);
// The colours of `count` packed RGB24 pixels into packed RGBA32 pixels, their
// alpha untouched.
void rgb_into_rgba(const uint8_t* rgb, uint8_t* rgba, std::size_t count);

// zlib deflate and inflate of a block; the number of bytes written, 0 on
// failure (capacity too small, damaged input).
std::size_t deflate_buffer(const uint8_t* input, std::size_t input_bytes, uint8_t* output,
                           std::size_t capacity, int32_t level);
std::size_t inflate_buffer(const uint8_t* input, std::size_t input_bytes, uint8_t* output,
                           std::size_t capacity);

}  // namespace vel::imaging
