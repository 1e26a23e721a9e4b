// Dab rendering: one stamp of the brush tip into the paint layer (or the
// current layer), and its single-channel twin that paints the mask.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

void draw_dab_grit(Engine& e, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);
void draw_dab_grit_mask(Engine& e, int32_t x, int32_t y);

}  // namespace vel
