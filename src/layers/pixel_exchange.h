// Moving layer pixels to and from the host: loaders, readers, fills and
// accessors. Channels convert 16 -> 8 bits by the high byte and 8 -> 16 bits
// by << 8 (255 becomes 65280). Strides are in bytes.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// The slot's plane when it can be addressed as a canvas-sized layer (canvas
// width, height and row pitch), else null. Calls that walk the canvas over a
// layer go through this so that a layer of another size is never overrun.
uint16_t* canvas_plane(Engine& e, int32_t slot);
// The same for the current layer; null before one is selected.
uint16_t* current_canvas_plane(Engine& e);

// Rows y .. y+h-1, columns x .. x+w-1 of a layer, unchanged, into an RGBA64
// buffer whose rows are `stride` bytes apart. Only the part of the rectangle on
// the canvas is copied, into the matching part of the buffer.
void get_rgba64_layer_rect(Engine& e, uint16_t* dst, int32_t stride, int32_t slot, int32_t x, int32_t y,
                           int32_t w, int32_t h);

// Loaders of host RGBA32 pixels into a layer. `weighted` asks for the
// mask-and-texture weight, which applies only while the mask is enabled or a
// texture map exists.
void load_rgba32_layer(Engine& e, const uint8_t* src, int32_t stride, int32_t slot, int32_t x, int32_t y,
                       int32_t w, int32_t h, bool weighted);
// The two earlier rule sets, block at (0, 0): the first keeps transparent
// source pixels' colour and blends all four channels; the second (`fill_empty`)
// fills transparent layer pixels with the weighted source alpha instead.
void load_rgba32_layer_at_origin(Engine& e, const uint8_t* src, int32_t stride, int32_t slot, int32_t w,
                                 int32_t h, bool weighted, bool fill_empty);
void load_rgb24(Engine& e, const uint8_t* src, int32_t stride, bool weighted);
void load_rgb24_to_alpha(Engine& e, const uint8_t* src, int32_t stride, bool weighted);

// Readers: the canvas-sized layer to host buffers. The count results are the
// canvas height, or 0 when the layer has no plane. The RGBA32 reader takes a
// layer of another size too: it converts the part on the canvas and counts
// its rows; the others read nothing from such a layer.
int32_t get_rgba32_layer(Engine& e, uint8_t* dst, int32_t stride, int32_t slot);
// RGB24 from a layer's colour, or grey from its alpha.
void get_rgb24_layer(Engine& e, uint8_t* dst, int32_t stride, int32_t slot, bool from_alpha);
void get_rgba64_layer(Engine& e, uint16_t* dst, int32_t stride, int32_t slot);
int32_t set_rgba64_layer(Engine& e, const uint16_t* src, int32_t stride, int32_t slot);

// Block conversions of any RGBA64 buffer: w x h pixels from `src` (rows
// `src_stride` bytes apart) to RGBA32 (`channels` 4) or RGB24 (`channels` 3).
void rgba64_to_8bit(const uint16_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride, int32_t w,
                    int32_t h, int32_t channels);

// A 16-bit RGBA pixel as the host reads one colour: the high bytes packed as
// 0xRRGGBBAA, or as 0x00RRGGBB with -1 when the alpha's high byte is 0
// (nothing to pick).
int32_t rgba_form(const uint16_t* px);
int32_t color_form(const uint16_t* px);

// Fills.
void clear_rgba64(uint16_t* dst, int32_t stride, int32_t w, int32_t h, const uint16_t value[4]);
// Fills the current layer over the canvas with the 8-bit colour (r, g, b, a)
// widened by << 8.
void clear_current_layer(Engine& e, int32_t r, int32_t g, int32_t b, int32_t a);
void clear_rgba32(uint8_t* dst, int32_t stride, int32_t w, int32_t h, const uint8_t value[4]);

// One channel (0..3) of the current layer at (x, y); 0 outside the canvas or
// without a current layer.
int32_t current_channel_at(Engine& e, int32_t x, int32_t y, int32_t channel);

}  // namespace vel
