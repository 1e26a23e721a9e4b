// Geometry of the whole document (resampling, page size, crop, quarter turns,
// mirrors) and pixel moves of the current layer (push warp, pan).
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// The document-wide operations walk slots 1 .. top layer (the trace layer is
// never touched) and skip empty ones. Each layer is converted to RGBA32 over
// its own size and, when the size changes, rebuilt at the new size and stored
// over that whole size, so that the canvas size the host sets afterwards
// decides nothing about what is kept. The canvas size itself stays as it is.
// A failing kernel leaves that layer unchanged.
void resize_layers(Engine& e, int32_t nw, int32_t nh, const char* filter);
void resize_page(Engine& e, int32_t nw, int32_t nh, const char* anchor);
void crop_layers(Engine& e, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void rotate_layers(Engine& e, bool left);
void flip_layers(Engine& e, bool horizontal);

// The page anchor's offsets of an old w x h picture on a new nw x nh page.
void page_offset(const char* anchor, int32_t w, int32_t h, int32_t nw, int32_t nh, int64_t& x, int64_t& y);

// On the RGBA32 processing buffers; both must be present.
void warp_point_to_point(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void pan(Engine& e, int32_t dx, int32_t dy, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a,
         int32_t weigh);

}  // namespace vel
