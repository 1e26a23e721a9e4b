// Locale-free number text. std::to_chars with a precision is defined as
// printf's conversion in the C locale, and it never consults the global locale.
#include "platform/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vel::platform {

std::size_t format_g14(double v, char (&out)[kNumberTextCapacity]) {
    // printf writes the sign of a NaN as well; to_chars does so on some
    // library versions only, so NaN is spelled here.
    if (std::isnan(v)) {
        const char* text = std::signbit(v) ? "-nan" : "nan";
        const std::size_t n = std::strlen(text);
        std::memcpy(out, text, n + 1);
        return n;
    }
    const auto r = std::to_chars(out, out + kNumberTextCapacity - 1, v, std::chars_format::general, 14);
    const std::size_t n = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - out) : 0;
    out[n] = '\0';
    return n;
}

}  // namespace vel::platform
