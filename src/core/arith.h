// Arithmetic helpers shared by every pixel rule.
#pragma once

#include <cstdint>

namespace vel {

// C's conversion of a floating value to int32 (toward zero). Values outside
// the int32 range, and NaN, give INT32_MIN as x86 hardware does, instead of
// undefined behaviour.
inline int32_t trunc_i32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Percent on the 256 scale: percent * 2.56 in double, cut toward zero.
inline int32_t percent_to_256(int32_t percent) { return trunc_i32(percent * 2.56); }

// Channel conversions: 16 to 8 bits keeps the high byte; 8 to 16 bits is a
// shift, so 255 becomes 65280.
inline uint8_t to8(uint32_t v16) { return static_cast<uint8_t>(v16 >> 8); }
inline uint16_t to16(uint32_t v8) { return static_cast<uint16_t>(v8 << 8); }

}  // namespace vel
