// The paint layer: the canvas-sized buffer a stroke collects in, committed
// into a layer as a whole with the stroke's merge mode and opacity.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Allocates the paint layer on the first call (then clears it); afterwards
// only sets the stroke's opacity (percent) and merge mode.
void create_paint_layer(Engine& e, int32_t percent, const char* name);
// All zero, rectangle empty (W, H, 0, 0).
void clear_paint_layer(Engine& e);
// The earlier clear: every channel 65535 outside the touched rectangle.
void clear_paint_layer_old(Engine& e);
void delete_paint_layer(Engine& e);
// Lays the touched rectangle over slot `slot` through the compositor, masked
// by a Layer Mask layer right above it, and clears the paint layer.
void merge_paint_layer(Engine& e, int32_t slot);
// Softens the stroke's alpha edge; throws nothing, changes nothing when the
// scratch images cannot be had or the blur fails.
void blur_paint_layer_alpha(Engine& e);
// Gives nearly transparent pixels (alpha below 256) of the current layer the
// colour r, g, b at alpha 0.
void set_color_alpha(Engine& e, int32_t r, int32_t g, int32_t b);
// The same for the fully transparent pixels of a host RGBA32 image.
void set_color_alpha_rgba32(uint8_t* buffer, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b);

}  // namespace vel
