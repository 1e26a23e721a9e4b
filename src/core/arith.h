// Arithmetic helpers shared by every pixel rule.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// C's conversion of a floating value to int32 (toward zero). Values outside
// the int32 range, and NaN, give INT32_MIN as x86 hardware does, instead of
// undefined behaviour.
inline int32_t trunc_i32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The 32-bit two's-complement wrap-around of a wider result: what the
// setters' 32-bit arithmetic gives for a host value at the ends of the range,
// without signed overflow.
inline int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// w * h * per as an element count; false when a side is negative or the
// product does not fit the address space (a 32-bit host's size_t included).
inline bool area_count(int32_t w, int32_t h, uint32_t per, std::size_t& out) {
    if (w < 0 || h < 0) return false;
    const uint64_t area = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (per != 0 && area > UINT64_MAX / per) return false;
    const uint64_t n = area * per;
    if (n > static_cast<uint64_t>(SIZE_MAX)) return false;
    out = static_cast<std::size_t>(n);
    return true;
}

// Percent on the 256 scale: percent * 2.56 in double, cut toward zero.
inline int32_t percent_to_256(int32_t percent) {
    return trunc_i32(percent * 2.56);
}

// Channel conversions: 16 to 8 bits keeps the high byte; 8 to 16 bits is a
// shift, so 255 becomes 65280.
inline uint8_t to8(uint32_t v16) {
    return static_cast<uint8_t>(v16 >> 8);
}
inline uint16_t to16(uint32_t v8) {
    return static_cast<uint16_t>(v8 << 8);
}

}  // namespace vel
