// The engine's own elementary functions: exact on the cases C defines
// exactly, and correctly rounded across the ranges the engine feeds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "platform/math/det_math.h"

namespace vel::dmath {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

// Same bits, or both NaN.
bool same(double a, double b) {
    // Only a NaN differs from itself. Other values are compared by their bits because == would
    // take +0 and -0 as equal, and the sign of zero is part of what is tested.
    if (a != a || b != b) return a != a && b != b;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Unqualified sin, cos, exp, log and pow mean the functions of vel::dmath here, since name lookup
// finds them before the global C ones. The C library is reached through std:: or the long double
// names further down.
TEST(DetMath, ExactCasesFollowC) {
    const double dmin = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* what;
        double got, want;
    };
    // The limits of exp follow from the exponent range. ln of the largest double is about 709.78,
    // so 710 overflows. exp(-745) is about 0.57 of the smallest subnormal and rounds up to it,
    // while exp(-746) is about 0.21 of it and rounds to zero. For pow, a negative base needs an
    // integer exponent, and an odd one keeps the sign: pow(-2, 3) is -8 but pow(-8, 1/3) is NaN.
    // Doubles as large as 1e300 are even integers, hence the positive infinity for pow(-3, 1e300).
    const Case cases[] = {
        {"sin(+0)", sin(0.0), 0.0},
        {"sin(-0)", sin(-0.0), -0.0},
        {"sin(tiny)", sin(1e-300), 1e-300},
        {"sin(subnormal)", sin(-dmin), -dmin},
        {"sin(inf)", sin(kInf), kNaN},
        {"sin(nan)", sin(kNaN), kNaN},
        {"cos(+0)", cos(0.0), 1.0},
        {"cos(-0)", cos(-0.0), 1.0},
        {"cos(-inf)", cos(-kInf), kNaN},
        {"exp(0)", exp(0.0), 1.0},
        {"exp(-0)", exp(-0.0), 1.0},
        {"exp(inf)", exp(kInf), kInf},
        {"exp(-inf)", exp(-kInf), 0.0},
        {"exp(overflow)", exp(710.0), kInf},
        {"exp(underflow)", exp(-746.0), 0.0},
        {"exp(smallest subnormal)", exp(-745.0), dmin},
        {"exp(nan)", exp(kNaN), kNaN},
        {"log(1)", log(1.0), 0.0},
        {"log(+0)", log(0.0), -kInf},
        {"log(-0)", log(-0.0), -kInf},
        {"log(-1)", log(-1.0), kNaN},
        {"log(inf)", log(kInf), kInf},
        {"log(nan)", log(kNaN), kNaN},
        {"pow(1, nan)", pow(1.0, kNaN), 1.0},
        {"pow(1, inf)", pow(1.0, kInf), 1.0},
        {"pow(nan, 0)", pow(kNaN, 0.0), 1.0},
        {"pow(x, -0)", pow(3.7, -0.0), 1.0},
        {"pow(x, 1)", pow(0.1, 1.0), 0.1},
        {"pow(x, 2)", pow(0.1, 2.0), 0.1 * 0.1},
        {"pow(x, -1)", pow(3.0, -1.0), 1.0 / 3.0},
        {"pow(2, 10)", pow(2.0, 10.0), 1024.0},
        {"pow(10, 22)", pow(10.0, 22.0), 1e22},
        {"pow(2, -1074)", pow(2.0, -1074.0), dmin},
        {"pow(4, 0.5)", pow(4.0, 0.5), 2.0},
        {"pow(27, 1/3)", pow(27.0, 1.0 / 3.0), 3.0},
        {"pow(-2, 3)", pow(-2.0, 3.0), -8.0},
        {"pow(-2, 4)", pow(-2.0, 4.0), 16.0},
        {"pow(-2, -3)", pow(-2.0, -3.0), -0.125},
        {"pow(-8, 1/3)", pow(-8.0, 1.0 / 3.0), kNaN},
        {"pow(-1, inf)", pow(-1.0, kInf), 1.0},
        {"pow(-1, -inf)", pow(-1.0, -kInf), 1.0},
        {"pow(0.5, inf)", pow(0.5, kInf), 0.0},
        {"pow(0.5, -inf)", pow(0.5, -kInf), kInf},
        {"pow(2, inf)", pow(2.0, kInf), kInf},
        {"pow(2, -inf)", pow(2.0, -kInf), 0.0},
        {"pow(+0, 3)", pow(0.0, 3.0), 0.0},
        {"pow(-0, 3)", pow(-0.0, 3.0), -0.0},
        {"pow(-0, 2)", pow(-0.0, 2.0), 0.0},
        {"pow(-0, 2.5)", pow(-0.0, 2.5), 0.0},
        {"pow(-0, -3)", pow(-0.0, -3.0), -kInf},
        {"pow(-0, -2)", pow(-0.0, -2.0), kInf},
        {"pow(+0, -0.5)", pow(0.0, -0.5), kInf},
        {"pow(0, -inf)", pow(0.0, -kInf), kInf},
        {"pow(inf, -2)", pow(kInf, -2.0), 0.0},
        {"pow(inf, 0.5)", pow(kInf, 0.5), kInf},
        {"pow(-inf, 3)", pow(-kInf, 3.0), -kInf},
        {"pow(-inf, 2)", pow(-kInf, 2.0), kInf},
        {"pow(-inf, -3)", pow(-kInf, -3.0), -0.0},
        {"pow(-inf, -2.5)", pow(-kInf, -2.5), 0.0},
        {"pow(nan, 1)", pow(kNaN, 1.0), kNaN},
        {"pow(2, nan)", pow(2.0, kNaN), kNaN},
        {"pow(-3, 1e300)", pow(-3.0, 1e300), kInf},
        {"pow(1 + 2^-52, 2^70)", pow(1.0 + 0x1p-52, 0x1p70), kInf},
        {"pow(10, 309)", pow(10.0, 309.0), kInf},
        {"pow(10, -400)", pow(10.0, -400.0), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(c.got, c.want)) << c.what << ": " << c.got << " vs " << c.want;
}

TEST(DetMath, LargeArgumentsReduceExactly) {
    // Arguments close to multiples of pi/2, where a short value of pi loses
    // every bit: references hand-checked in extended precision.
    EXPECT_TRUE(same(sin(kPi), 1.2246467991473532e-16));
    // kPi / 2 is a rounded value, and near a zero of the cosine the result is just its distance
    // from the true pi/2, about 6.1e-17. An argument reduction with too few digits of pi would
    // return noise or zero instead.
    EXPECT_TRUE(same(cos(kPi / 2), 6.123233995736766e-17));
    // 6381956970095103 * 2^797 is the double closest to an odd multiple of
    // pi/2; its cosine (from a 113-bit evaluation) is -4.68716592425462761e-19.
    EXPECT_TRUE(same(cos(0x1.6ac5b262ca1ffp+849), -4.6871659242546277e-19));
    // The cosine of this argument is about 4.7e-19, so the sine misses 1 by only about 1e-37, far
    // less than half an ulp, and must round to exactly 1.
    EXPECT_TRUE(same(sin(0x1.6ac5b262ca1ffp+849), 1.0));
}

// The same inputs must give the same bits on every target. The inputs come
// from a fixed integer generator and the digest is that of the correctly
// rounded results, taken from a 113-bit evaluation of the same 200000 calls.
TEST(DetMath, SameBitsOnEveryTarget) {
    // The generator uses nothing but unsigned 64-bit arithmetic, which wraps the same way
    // everywhere. The standard's random distributions would not do, since their algorithms are
    // left to each library.
    uint64_t state = 0x5EED;
    const auto next = [&state] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const auto uniform = [&next](double lo, double hi) {
        // The top 53 bits convert to a double without rounding, and scaling by 2^-53 gives a value
        // in [0, 1). The draws then depend only on the basic IEEE operations that follow.
        return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
    };
    uint64_t h = 0xCBF29CE484222325ull;
    const auto add = [&h](double v) {
        const uint64_t b = std::bit_cast<uint64_t>(v);
        for (int32_t i = 0; i < 8; ++i) {
            // Bytes are taken from the low end by shifting, not by reading memory, so the digest
            // does not depend on the byte order of the target. Each xor is followed by a
            // multiplication, which makes the digest depend on the order of the results as well as
            // their values.
            h ^= static_cast<uint8_t>(b >> (8 * i));
            h *= 0x100000001B3ull;
        }
    };
    for (int32_t i = 0; i < 20000; ++i) {
        // Evaluated one by one: the order of the draws is part of the inputs.
        const double a = kPi * uniform(-4, 4);
        const double b = uniform(-720, 720) * kPi / 180.0;
        const double c1 = uniform(0, 1.25);
        // A product of two separate draws, not the square of c1. Reusing c1 would take one draw
        // fewer and shift all the inputs after it.
        const double c = -2.0 * c1 * uniform(0, 1.25);
        const double e = uniform(-745, 709);
        const double p1 = (uniform(0.04045, 1) + 0.055) / 1.055;
        const double p2 = uniform(0.008856, 1.1);
        const double p3 = uniform(0.0031308, 1.1);
        const double l = uniform(1e-3, 1e3);
        // Ten results per round, which gives the 200000 calls of 20000 rounds. A braced list is
        // evaluated and walked from left to right, so its order is part of the digest too.
        for (const double v : {sin(a), cos(a), sin(b), cos(b), exp(c), exp(e), log(l), pow(p1, 2.4),
                               pow(p2, 1.0 / 3.0), pow(p3, 1.0 / 2.4)})
            add(v);
    }
    // The expected digest holds only for this exact seed, these ranges, this draw order and this
    // list of calls. After a change to any of them it has to be computed again from correctly
    // rounded results, not copied from what the functions return.
    EXPECT_EQ(h, 0xb8d19bd998b2857dull);
}

#if defined(__GLIBC__) && (LDBL_MANT_DIG >= 64)

// Numbers the doubles so that neighbours differ by one, also across zero. Read as a signed
// integer, a negative double grows with its magnitude, so it is mirrored: -0 becomes 0, like +0,
// and the negative double closest to zero becomes -1.
int64_t ordinal(double d) {
    const int64_t i = std::bit_cast<int64_t>(d);
    return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
}

int64_t ulps_apart(double a, double b) {
    // Catches a pair of NaNs, whose ordinals would mean nothing. Zeros of opposite sign are not
    // the same here but still come out 0 apart, so only the separate same() checks tell them
    // apart.
    if (same(a, b)) return 0;
    const int64_t d = ordinal(a) - ordinal(b);
    return d < 0 ? -d : d;
}

// Rounds an extended-precision reference; `decided` is false when it lies too
// near a midpoint between two doubles for its own few ulps of error to tell.
double rounded(long double ref, bool& decided) {
    const double r = static_cast<double>(ref);
    // The neighbour on the side where the reference lies, because the midpoint between it and r is
    // the only one close enough to put the rounding in doubt. When ref equals r either side would
    // do: the midpoint is then half a gap away.
    const double other = ref > r ? std::nextafter(r, kInf) : std::nextafter(r, -kInf);
    const long double mid = (static_cast<long double>(r) + other) / 2;
    // Extended precision is good to a few 2^-11 ulp of a double.
    const long double ulp = std::fabs(static_cast<long double>(other) - r);
    // The margin is 1/256 of the gap between the two doubles. A reference 0.499 of the gap from r
    // is only 0.001 from the midpoint, less than 0.0039, and stays undecided; one at 0.4 is
    // decided.
    decided = std::fabs(ref - mid) > ulp * 0x1p-8L;
    return r;
}

// One row of the table: arg draws an argument, and the other three evaluate the same function by
// the engine, by the C library in double, and in extended precision.
struct Range {
    const char* what;
    std::function<double(std::mt19937_64&)> arg;
    std::function<double(double)> ours;
    std::function<double(double)> library;
    std::function<long double(double)> reference;
};

double uniform(std::mt19937_64& g, double lo, double hi) {
    return lo + (hi - lo) * std::uniform_real_distribution<double>(0.0, 1.0)(g);
}

// Over the engine's own argument ranges: never misrounded where an
// extended-precision reference can tell (outside 1/256 ulp of a midpoint),
// and never more than 1 ulp from the C library. The C library itself is not
// correctly rounded: it misses the last bit about once in a thousand, always
// next to a midpoint, which bounds how often the two may differ.
TEST(DetMath, CorrectlyRoundedOverTheEngineRanges) {
    // Builds the three evaluations of x^e for one fixed exponent. The lambdas copy e because they
    // outlive the call. The reference widens the double e instead of using a more precise
    // constant: 1.0 / 3.0 is not quite one third, and all three must raise to the very same power.
    const auto pow_by = [](double e) {
        return std::make_tuple([e](double x) { return pow(x, e); }, [e](double x) { return std::pow(x, e); },
                               [e](double x) { return powl(x, static_cast<long double>(e)); });
    };
    const auto [p24, p24s, p24r] = pow_by(2.4);
    const auto [p3, p3s, p3r] = pow_by(1.0 / 3.0);
    const auto [p12, p12s, p12r] = pow_by(1.0 / 2.4);
    const auto dsin = [](double x) { return sin(x); };
    const auto ssin = [](double x) { return std::sin(x); };
    const auto rsin = [](double x) { return sinl(x); };
    const auto dcos = [](double x) { return cos(x); };
    const auto scos = [](double x) { return std::cos(x); };
    const auto rcos = [](double x) { return cosl(x); };
    const auto dexp = [](double x) { return exp(x); };
    const auto sexp = [](double x) { return std::exp(x); };
    const auto rexp = [](double x) { return expl(x); };
    const auto dlog = [](double x) { return log(x); };
    const auto slog = [](double x) { return std::log(x); };
    const auto rlog = [](double x) { return logl(x); };
    const std::vector<Range> ranges = {
        {"sinc: sin(pi x), |x| < 4", [](auto& g) { return kPi * uniform(g, -4, 4); }, dsin, ssin, rsin},
        {"lanczos: sin(pi x / 3)", [](auto& g) { return kPi * (uniform(g, -3, 3) / 3.0); }, dsin, ssin, rsin},
        {"window: cos(pi x), |x| < 1", [](auto& g) { return kPi * uniform(g, -1, 1); }, dcos, scos, rcos},
        {"rotation sin, degrees", [](auto& g) { return uniform(g, -720, 720) * kPi / 180.0; }, dsin, ssin,
         rsin},
        {"rotation cos, degrees", [](auto& g) { return uniform(g, -720, 720) * kPi / 180.0; }, dcos, scos,
         rcos},
        {"brush rotation sin",
         [](auto& g) { return static_cast<int32_t>(g() % 721) * 0.005555555555555556 * 3.14159; }, dsin, ssin,
         rsin},
        {"brush rotation cos, float radians",
         [](auto& g) {
             // The trip through float rounds the angle to 24 significant bits, so the cosine is
             // tested on the coarser arguments that a float angle gives.
             return static_cast<double>(
                 static_cast<float>(static_cast<int32_t>(g() % 721) * 0.005555555555555556 * 3.14159));
         },
         dcos, scos, rcos},
        {"large angles", [](auto& g) { return uniform(g, -1e9, 1e9); }, dsin, ssin, rsin},
        {"gaussian filter: exp(-2 x^2)",
         [](auto& g) {
             const double x = uniform(g, -1.25, 1.25);
             return -2.0 * x * x;
         },
         dexp, sexp, rexp},
        {"gaussian blur kernel",
         [](auto& g) {
             const double s = uniform(g, 0.3, 60.0);
             // Picks a whole distance k from 0 up to three times s, rounded down. With s = 2 the
             // modulus is 7, so k is at most 6 and the exponent at least -36 / 8 = -4.5. The
             // largest k is about 180, so k * k stays far inside 32 bits.
             const int32_t k = static_cast<int32_t>(g() % static_cast<uint64_t>(3 * s + 1));
             return -(k * k) / (2.0 * s * s);
         },
         dexp, sexp, rexp},
        {"exp, whole range", [](auto& g) { return uniform(g, -745, 709.7); }, dexp, sexp, rexp},
        {"log near 1", [](auto& g) { return uniform(g, 0.5, 2.0); }, dlog, slog, rlog},
        {"log, all magnitudes",
         [](auto& g) { return std::bit_cast<double>((g() & 0x7FEFFFFFFFFFFFFFull) | 0x0010000000000000ull); },
         dlog, slog, rlog},
        {"linearise: pow(b, 2.4)", [](auto& g) { return (uniform(g, 0.04045, 1.0) + 0.055) / 1.055; }, p24,
         p24s, p24r},
        {"lab: pow(q, 1/3)", [](auto& g) { return uniform(g, 0.008856, 1.1); }, p3, p3s, p3r},
        {"gamma: pow(c, 1/2.4)", [](auto& g) { return uniform(g, 0.0031308, 1.1); }, p12, p12s, p12r},
    };
    constexpr int32_t kSamples = 25000;
    for (const Range& range : ranges) {
        // Seeded afresh for each range, so adding, removing or reordering ranges leaves the
        // arguments of the others as they were.
        std::mt19937_64 g(20261222);
        int32_t misrounded = 0, differ = 0;
        int64_t worst = 0;
        for (int32_t i = 0; i < kSamples; ++i) {
            const double x = range.arg(g);
            const double ours = range.ours(x);
            const double lib = range.library(x);
            bool decided;
            const double want = rounded(range.reference(x), decided);
            // An undecided sample is left out of this count only; it still goes into worst and
            // differ, which need no reference.
            if (decided && !same(ours, want)) ++misrounded;
            worst = std::max(worst, ulps_apart(ours, lib));
            if (!same(ours, lib)) ++differ;
        }
        EXPECT_EQ(misrounded, 0) << range.what;
        EXPECT_LE(worst, 1) << range.what;
        // At most 75 of the 25000 samples, about three times the rate at which the C library
        // itself is expected to miss.
        EXPECT_LE(differ, kSamples * 3e-3) << range.what;
    }
}

#endif

}  // namespace
}  // namespace vel::dmath
