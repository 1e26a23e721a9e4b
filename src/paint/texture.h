// Turning a layer into a blob shape, and keying out one colour of a host image.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Turns a layer into a grey, half-transparent shape whose alpha follows its
// lightness; mode 1 keeps the colour, pulled towards the middle.
void create_blob_from_image(Engine& e, int32_t slot, int32_t mode);
// Clears the alpha of every pixel of a canvas-sized RGBA32 image that has
// exactly the colour r, g, b.
void set_alpha_from_rgba_image_color(Engine& e, uint8_t* buffer, int32_t r, int32_t g, int32_t b);

}  // namespace vel
