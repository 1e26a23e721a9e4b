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
bool overlay(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst, int32_t dst_w,
             int32_t dst_h, int32_t dst_stride, int32_t x, int32_t y, int32_t bpp);

// Resampling of 8-bit rasters with `bpp` channels (1..8) to dst_w x dst_h.
bool resize_bilinear(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                     int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);
bool resize_bicubic(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                    int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);
bool resample_nearest(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                      int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp);
bool decimate(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst, int32_t dst_w,
              int32_t dst_h, int32_t dst_stride, int32_t bpp);

// The named filter kernels of the resampler ("Box", "Triangle", ...), by exact
// name; -1 when the name is not one of them.
int32_t resample_filter_index(const char* name);
bool resize_filtered(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                     int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp, int32_t filter_index);

// One grey byte per pixel from RGB or RGBA (bpp 3 or 4).
bool to_grayscale8(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, int32_t bpp, uint8_t* dst,
                   int32_t dst_stride);
// Swaps bytes 0 and 2 of every 4-byte pixel in place.
bool swap_rb(uint8_t* pixels, int32_t w, int32_t h, int32_t stride);

bool crop(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, int32_t x, int32_t y, int32_t w,
          int32_t h, uint8_t* dst, int32_t dst_stride, int32_t bpp);
// Quarter turns: dst is h x w.
bool rotate_left(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst, int32_t dst_stride,
                 int32_t bpp);
bool rotate_right(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst, int32_t dst_stride,
                  int32_t bpp);
bool flip_horizontal(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, int32_t bpp);
bool flip_vertical(uint8_t* pixels, int32_t w, int32_t h, int32_t stride);

// Splits an interleaved raster into planes (one byte per pixel, rows of w
// bytes) and combines planes back; a null plane skips that channel.
bool split_channels(const uint8_t* src, int32_t w, int32_t h, int32_t stride, int32_t bpp, uint8_t* const* planes);
bool combine_channels(const uint8_t* const* planes, int32_t w, int32_t h, uint8_t* dst, int32_t stride, int32_t bpp);

bool rgb_to_rgba(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst, int32_t dst_stride,
                 uint8_t alpha);
bool rgba_to_rgb(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst, int32_t dst_stride);

// zlib deflate and inflate of a block; the number of bytes written, 0 on
// failure (capacity too small, damaged input).
std::size_t deflate_buffer(const uint8_t* input, std::size_t input_bytes, uint8_t* output, std::size_t capacity,
                           int32_t level);
std::size_t inflate_buffer(const uint8_t* input, std::size_t input_bytes, uint8_t* output, std::size_t capacity);

}  // namespace vel::imaging
