// Argument checks shared by the imaging kernels: every kernel refuses a
// raster it could not walk without leaving its block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging::detail {

// The largest block a kernel walks; keeps every offset well inside size_t and
// ptrdiff_t on 32-bit targets too.
inline constexpr uint64_t kMaxRasterBytes = uint64_t{1} << 31;

// True when `pixels` is a w x h raster of `bpp` bytes per pixel whose rows
// are `stride` bytes apart: positive sizes, rows no shorter than a line of
// pixels, and the whole block addressable.
inline bool valid_raster(const void* pixels, int32_t w, int32_t h, int32_t stride, int32_t bpp) {
    if (!pixels || w <= 0 || h <= 0 || bpp <= 0 || stride <= 0) return false;
    const uint64_t row = static_cast<uint64_t>(w) * static_cast<uint64_t>(bpp);
    if (static_cast<uint64_t>(stride) < row) return false;
    const uint64_t span = static_cast<uint64_t>(stride) * static_cast<uint64_t>(h - 1) + row;
    return span <= kMaxRasterBytes;
}

inline std::size_t offset(int32_t y, int32_t stride) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
}

}  // namespace vel::imaging::detail
