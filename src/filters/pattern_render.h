// A pattern script rendered by the script-effect layer's calling pattern:
// load, prepare, read the header's size, render into a block of that size.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace vel {

// Renders the script at `path` into `out` (pw x ph 4-byte pixels, B, G, R, A
// as the layer writes them). False, with `out` untouched, when the file is not
// a script the layer runs, its size is not positive or the heap refuses.
bool render_pattern_script(const char* path, HeapBuffer<uint8_t>& out, int32_t& pw, int32_t& ph);

}  // namespace vel
