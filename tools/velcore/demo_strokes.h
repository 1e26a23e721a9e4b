// The demo's painting part: strokes with several tools and merge modes, a
// colour picked up, an undone and redone step, and the page written out.
#pragma once

#include <cstdint>

// Paints into the current document (width x height, background in slot 1,
// painting layers in slots 2 and 3) and writes the flattened page as
// "<out_dir>/page.png". Returns 0 on success.
int demo_strokes(int32_t width, int32_t height, const char* out_dir);
