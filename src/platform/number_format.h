// Number text that does not depend on the process locale: the same bytes on
// every target and under every host's regional settings.
#pragma once

#include <cstddef>

namespace vel::platform {

// Room for any "%.14g" text with its terminating NUL ("-1.2345678901234e-308").
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes `v` as C's "%.14g" does in the C locale (the decimal point is always
// '.'; infinities and NaN as "inf", "-inf", "nan", "-nan") and returns the
// number of characters written before the NUL.
std::size_t format_g14(double v, char (&out)[kNumberTextCapacity]);

}  // namespace vel::platform
