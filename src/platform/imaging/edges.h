// Neighbourhood kernels read beyond the raster's edges by repeating the edge
// pixels.
#pragma once

#include <cstdint>

namespace vel::imaging::detail {

inline int32_t repeat_edge(int32_t i, int32_t n) {
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

}  // namespace vel::imaging::detail
