// The image brush: a picture stamped by every dab with its colours and its
// transparency. It is held at its loaded size (the source), scaled to the
// brush size (the sized brush), optionally turned, and copied into the blend
// buffer before a dab. Everything here survives documents.
#pragma once

#include <cstdint>

#include "platform/heap.h"
#include "platform/imaging/raster.h"

namespace vel {

struct ImageBrush {
    HeapBuffer<uint16_t> source;  // RGBA64, source_w x source_h, rows packed
    int32_t source_w = 0, source_h = 0;
    HeapBuffer<uint16_t> sized;  // RGBA64, sized_w x sized_h (the brush size squared)
    int32_t sized_w = 0, sized_h = 0;
    imaging::Raster rotation_copy;    // RGBA32: the sized brush narrowed, kept for turning
    imaging::Raster rotation_result;  // RGBA32: the last turned picture
    uint8_t rotation_ready = 0;       // 1 while rotation_copy matches the sized brush
    HeapBuffer<uint16_t> strip;       // RGBA64 animated strip of square frames side by side
    int32_t strip_w = 0, strip_h = 0;
    int32_t frame_count = 0;
};

// Turns a w x h picture of 4-byte pixels in place about its centre by
// `degrees`, keeping its size; false when it could not.
using RotateInPlace = bool (*)(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees);

// Replaces the source with a w x h RGBA32 picture (rows `stride` bytes apart)
// widened to 16 bits. A picture with a side above `max_side` (or none) leaves
// the source as it was and returns false.
bool load_image_brush_rgba32(ImageBrush& b, const uint8_t* pixels, int32_t w, int32_t h, int32_t stride,
                             int32_t max_side);
// Replaces the strip with a w x h RGBA32 picture of w / h square frames and
// makes the source one (clear) frame in size. Needs h <= max_side and at
// least one whole frame.
bool load_image_brush_strip_rgba32(ImageBrush& b, const uint8_t* pixels, int32_t w, int32_t h, int32_t stride,
                                   int32_t max_side);
// From image files, through the imaging library's reader.
bool load_image_brush_file(ImageBrush& b, const char* path, int32_t max_side);
bool load_image_brush_strip_file(ImageBrush& b, const char* path, int32_t max_side);

// A brush_size square of one opaque colour (channels 0..255).
void fill_image_brush(ImageBrush& b, int32_t r, int32_t g, int32_t bl, int32_t brush_size);
// Recolours the source and keeps its alpha; without a source, starts from an
// opaque white brush_size square.
void color_image_brush(ImageBrush& b, int32_t r, int32_t g, int32_t bl, int32_t brush_size);
// The source becomes the top-left brush_size square of the blend buffer
// (S x S RGBA64); clear where the blend buffer has nothing.
void copy_to_image_brush(ImageBrush& b, const uint16_t* blend, int32_t s, int32_t brush_size);

// Scales the source to the brush size: a copy at the same width, area
// averaging when shrinking, bilinear when enlarging. False without a source.
bool size_image_brush(ImageBrush& b, int32_t brush_size);
// Turns the sized brush by `degrees` into rotation_result, the alpha in a
// pass of its own through channel 0 so that it turns exactly like the colour.
bool rotate_image_brush(ImageBrush& b, int32_t degrees, RotateInPlace rotate);

// Sizes the brush and lays it over the blend buffer, keeping keep_percent of
// what was there: k = trunc(p * 2.55), blend = (blend * k + brush * (255 - k)) >> 8,
// or the brush itself when k = 0.
void copy_from_image_brush(ImageBrush& b, int32_t keep_percent, uint16_t* blend, int32_t s,
                           int32_t brush_size);
// The same from the turned picture (8-bit values taken as v * 256).
void copy_from_image_brush_rotate(ImageBrush& b, int32_t keep_percent, uint16_t* blend, int32_t s);
// Copies frame trunc(frame_count * t) of the strip into the source.
void copy_from_image_brush_array(ImageBrush& b, float t);

// Writes the source as an 8-bit RGBA PNG at 72 dpi; false without a source.
bool save_image_brush(const ImageBrush& b, const char* path);

// Effect 51 of the script-effect layer as a RotateInPlace.
bool rotate_by_effect(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees);

}  // namespace vel
