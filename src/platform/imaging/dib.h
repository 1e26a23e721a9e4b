// Device-independent bitmaps: the information header (40 bytes or larger),
// an optional colour table or bit masks, then the rows, bottom row first
// unless the height is negative. The engine writes 32-bit rows B, G, R, A;
// it reads 8-, 24- and 32-bit rows (32-bit with bit masks too).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging {

inline constexpr std::size_t kDibHeaderBytes = 40;

// Bytes a 32-bit bitmap of w x h takes; 0 when the size is unusable.
std::size_t dib_bytes(int32_t width, int32_t height);

// Writes packed RGBA32 pixels as a 32-bit bitmap into `block`; false when the
// block is too small or the size unusable.
bool rgba_to_dib(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* block, std::size_t capacity);

// Size of a bitmap in `size` bytes; false (and 0 x 0) when the header is not
// one the reader takes or the rows would run past the end.
bool dib_size(const uint8_t* dib, std::size_t size, int32_t& width, int32_t& height);

// Converts the bitmap into packed RGBA32 (width x height from dib_size) with
// every alpha set to `alpha`, or with kKeepDibAlpha the fourth byte of 32-bit
// rows (255 for the others); false when it cannot be read.
inline constexpr int32_t kKeepDibAlpha = -1;
bool dib_to_rgba(const uint8_t* dib, std::size_t size, int32_t alpha, uint8_t* rgba);

// The bits of `pixel` under `mask` (a contiguous run, as in bit-mask bitmaps
// and true-colour screens) scaled to 8 bits; 0 for an empty mask.
uint8_t masked_channel(uint32_t pixel, uint32_t mask);

}  // namespace vel::imaging
