// The fill tool and the magic wand on the source processing buffer, and the
// key colour they mark regions with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct Engine;

// The first colour, packed R + G * 256 + B * 65536, that no pixel of the
// RGBA32 image has: blue is the outer loop, green the middle, red the inner,
// all from 0. 256 when every colour occurs.
int32_t key_colour(const uint8_t* image, std::size_t pixels);

// The colour tolerance of the fill and the wand for a host tolerance f:
// t(f * 0.00002 * 195075), 195075 being 3 * 255^2.
int32_t colour_tolerance(int32_t f);

// Paints every pixel marked 1 in the canvas-sized flood mask.
void color_from_flood_mask(Engine& e, uint8_t* image, const uint8_t* flood, int32_t r, int32_t g, int32_t b,
                           int32_t a);

void flood_fill(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t f,
                const char* mode);
void mask_wand(Engine& e, int32_t x, int32_t y, int32_t f, int32_t strength, const char* mode);

}  // namespace vel
