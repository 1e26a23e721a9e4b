// Hue, saturation and lightness or value shifts over an RGBA32 block.
#pragma once

#include <cstdint>

namespace vel {

// Shifts every pixel of a width x height block (rows of width x 4 bytes): hue
// by `hue_shift` degrees, saturation and lightness by percent. Greys keep
// hue and saturation 0 and move only in lightness. Alpha is kept. Nothing
// happens for a null block or a height of 0 or less. The rows go in bands
// across `threads` threads.
void hsl_adjust(uint8_t* block, int32_t width, int32_t height, int32_t hue_shift, int32_t saturation_shift,
                int32_t lightness_shift, int32_t threads);
// The same in HSV, a grey being what RgbToHsv gives hue -1.
void hsv_adjust(uint8_t* block, int32_t width, int32_t height, int32_t hue_shift, int32_t saturation_shift,
                int32_t value_shift, int32_t threads);

}  // namespace vel
