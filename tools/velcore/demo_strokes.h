// The demo's painting part: strokes with several tools and merge modes, a
// colour picked up, and an undone and redone step.
#pragma once

#include <cstdint>

// Paints into the current document (width x height, background in slot 1,
// painting layers in slots 2 and 3). Returns 0 on success.
int demo_strokes(int32_t width, int32_t height);
