// Locale-free "%.14g" against the C library's in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/number_format.h"

namespace vel::platform {
namespace {

// Returns the text format_g14 writes, after checking that its return value is the length without
// the terminator; strlen and the conversion to std::string both need that terminator.
std::string formatted(double v) {
    char out[kNumberTextCapacity];
    const std::size_t n = format_g14(v, out);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

TEST(NumberFormat, MatchesPrintfInTheCLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0,
                             -0.0,
                             1,
                             10,
                             0.5,
                             -0.1,
                             1.0 / 3,
                             2.0 / 3,
                             123456789012345.0,
                             12345678901234.0,
                             99999999999999.5,
                             1e15,
                             1e20,
                             1e-5,
                             1e-4,
                             0.0001234,
                             1e300,
                             -1e-300,
                             4.9e-324,
                             std::numeric_limits<double>::max(),
                             255,
                             0.1 + 0.2,
                             9007199254740993.0,
                             inf,
                             -inf};
    // snprintf takes its decimal point from LC_NUMERIC, so the reference text needs the C locale.
    std::setlocale(LC_NUMERIC, "C");
    for (double v : values) {
        char want[64];
        std::snprintf(want, sizeof want, "%.14g", v);
        EXPECT_EQ(formatted(v), want) << want;
    }
    // A spread of magnitudes and mantissas.
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // The unsigned product wraps modulo 2^64, and the fixed start gives the same inputs on
        // each run.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double v;
        // The low bits of such a generator repeat quickly, so higher bits are folded into them
        // before they become mantissa bits.
        const uint64_t bits = state ^ (state >> 29);
        std::memcpy(&v, &bits, sizeof v);
        // Random bits can form infinities or NaNs; C libraries spell NaN differently, so those are
        // checked against fixed text below.
        if (!std::isfinite(v)) continue;
        char want[64];
        std::snprintf(want, sizeof want, "%.14g", v);
        ASSERT_EQ(formatted(v), want);
    }
    EXPECT_EQ(formatted(std::nan("")), "nan");
    EXPECT_EQ(formatted(-std::nan("")), "-nan");
}

TEST(NumberFormat, IgnoresTheProcessLocale) {
    // Any installed locale with a decimal comma would do; without one the
    // check still runs in the C locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    // Both numbers are exact in binary and need fewer than 14 digits, so a decimal comma would
    // show directly.
    EXPECT_EQ(formatted(0.5), "0.5");
    EXPECT_EQ(formatted(-1234.25), "-1234.25");
    // The locale belongs to the whole process, so later tests would inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace vel::platform
