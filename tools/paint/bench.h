// Frame times of the window's view on a large document, for the speed note.
#pragma once

#include <cstdint>

namespace paint {

// Builds a 4096 x 4096 document of 8 layers and prints the mean time of a
// 1920 x 1080 view at 1:1, 1:2 and 3:1, and of one stroke segment from the
// pointer to its dabs on screen. Returns the exit status.
int run_view_bench(int32_t threads);

}  // namespace paint
