// The quick evaluations of the elementary functions against the
// double-double reference: wherever the quick path answers, the same bits.
// Millions of seeded arguments per function, drawn over the ranges the engine
// uses, over all magnitudes, and next to the places where a bound is thin
// (multiples of pi/2, x near 1 for log, the ends of the exponent range),
// plus the special values. How often the reference has to decide is printed,
// not checked: it is a matter of speed, not of correctness.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/math/det_math.h"
#include "platform/math/det_math_detail.h"

namespace vel::dmath {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr double kMin = DBL_MIN;
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// Compares bits, so +0 and -0 differ, except that one NaN is as good as another whatever its
// payload.
bool same(double a, double b) {
    if (a != a || b != b) return a != a && b != b;
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Scales the top 53 bits by hand into [0, 1). The sequence of mt19937_64 is fixed by the standard
// while its distributions are not, so this keeps the arguments the same with every standard
// library.
double uniform(std::mt19937_64& g, double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(g() >> 11) * 0x1p-53);
}

// |v| spread evenly over binades 2^lo .. 2^hi, either sign.
double magnitudes(std::mt19937_64& g, int32_t lo, int32_t hi) {
    // Builds the biased exponent field. For lo = -30 and hi = 22 the remainder runs from 0 to 51
    // and the field from 993 to 1044, so magnitudes lie from 2^-30 up to but not including 2^22.
    // It needs lo < hi, and both within the normal range, or the field would spill into the sign.
    const uint64_t e =
        static_cast<uint64_t>(lo + 1023 + static_cast<int32_t>(g() % static_cast<uint64_t>(hi - lo)));
    // The mask keeps a random sign and the 52 fraction bits and leaves the exponent field empty
    // for e.
    return std::bit_cast<double>((g() & 0x800FFFFFFFFFFFFFull) | (e << 52));
}

// Tallies one function: every argument's public value must be the
// reference's, and a quick answer, where given, likewise.
struct Tally {
    const char* name;
    const char* what;
    // fallbacks counts the arguments the quick path declined, which is allowed and merely
    // reported; mismatches is the count that must stay zero.
    int64_t calls = 0, fallbacks = 0, mismatches = 0;

    void check(double got_fast, bool answered, double public_value, double reference,
               const std::string& arg) {
        ++calls;
        if (!answered) ++fallbacks;
        // The public value is compared in every case. The quick value counts only when the quick
        // path claimed an answer, since after a refusal it means nothing.
        const bool ok = same(public_value, reference) && (!answered || same(got_fast, reference));
        // The counter goes up on every mismatch, but only the first five are printed, so a broken
        // function does not flood the log with millions of lines.
        if (!ok && ++mismatches <= 5)
            ADD_FAILURE() << name << "(" << arg << "): quick " << (answered ? "answered" : "declined") << ", "
                          << std::hexfloat << public_value << " vs reference " << reference;
    }
    void report() const {
        std::printf("%-4s %-32s %9" PRId64 " arguments, reference decided %7" PRId64 " (%.4f%%)\n", name,
                    what, calls, fallbacks,
                    calls ? 100.0 * static_cast<double>(fallbacks) / static_cast<double>(calls) : 0.0);
        // Gives the full number of mismatches, including those past the five printed ones.
        EXPECT_EQ(mismatches, 0) << name;
    }
};

// Hexadecimal floating point shows the argument exactly, so a failing value can be pasted back
// into a test without losing a bit.
std::string hex(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

using Fast1 = bool (*)(double, double&);
using Fn1 = double (*)(double);

// Calls the quick path directly as well as through the public function. The public result alone
// would not show whether the quick path had answered or the reference had stepped in.
void check_one(Tally& t, Fast1 fast, Fn1 pub, Fn1 ref, double x) {
    double f = 0.0;
    const bool answered = fast(x, f);
    t.check(f, answered, pub(x), ref(x), hex(x));
}

// Special and boundary values every one-argument function is tried on.
std::vector<double> hard_arguments() {
    // Several entries come in pairs around a limit. 0x1.62e42fefa39efp9 is the last double whose
    // exponential is finite, and the next one, ending in f0, overflows. All the values go to every
    // function, also outside its domain, where the reference decides what is expected.
    std::vector<double> v = {0.0,
                             -0.0,
                             kDenormMin,
                             -kDenormMin,
                             0x1p-1060,
                             kMin,
                             -kMin,
                             DBL_MAX,
                             -DBL_MAX,
                             kInf,
                             -kInf,
                             kNaN,
                             1.0,
                             -1.0,
                             0x1p-27,
                             -0x1p-27,
                             0x1.fffffffffffffp-28,
                             0x1p20,
                             -0x1p20,
                             0x1.0000000000001p20,
                             708.0,
                             -708.0,
                             0x1.6300000000001p9,
                             709.78,
                             0x1.62e42fefa39efp9,
                             0x1.62e42fefa39f0p9,
                             -745.13,
                             -0x1.74385446d71c3p9,
                             -0x1.74910d52d3051p9,
                             -708.4,
                             -709.0,
                             -720.0,
                             1e300,
                             -1e300,
                             0x1p-54,
                             -0x1p-54,
                             0x1p-60,
                             0.5,
                             2.0,
                             1.0 - 0x1p-53,
                             1.0 + 0x1p-52,
                             0.99609375,
                             1.0078125};
    // Near multiples of pi/2 and of pi/256, a few ulps either side.
    for (int32_t k = 1; k <= 4000; k += (k < 64 ? 1 : 37)) {
        // The first 64 multiples or so are all taken, then every 37th up to 4000, which reaches
        // large multiples without a huge list.
        for (const double step : {kPi / 2, kPi / 256}) {
            double x = k * step;
            for (int32_t u = 0; u < 4; ++u) x = std::nextafter(x, 0.0);
            // Starting four doubles below the rounded multiple, nine steps cover four on either
            // side and the multiple itself. Each is added with both signs.
            for (int32_t u = 0; u < 9; ++u, x = std::nextafter(x, kInf)) {
                v.push_back(x);
                v.push_back(-x);
            }
        }
    }
    return v;
}

// One family of random arguments: its label in the report, the number of draws, and the function
// that makes one argument from the shared generator.
struct Draw {
    const char* what;
    int32_t count;
    std::function<double(std::mt19937_64&)> arg;
};

// Runs the fixed hard values first and then each family of draws, with a tally of its own for
// every part so the report shows where the quick path declines. One generator serves all the
// families in turn, so changing a count or the order changes the arguments of those that follow.
void run_one(const char* name, Fast1 fast, Fn1 pub, Fn1 ref, const std::vector<Draw>& draws) {
    Tally hard{name, "special and boundary values"};
    for (const double x : hard_arguments()) check_one(hard, fast, pub, ref, x);
    hard.report();
    std::mt19937_64 g(0xFA57);
    for (const Draw& d : draws) {
        Tally t{name, d.what};
        for (int32_t i = 0; i < d.count; ++i) check_one(t, fast, pub, ref, d.arg(g));
        t.report();
    }
}

// These wrappers have the plain signature of Fn1 and call the engine's functions, not the C
// library's, as unqualified names are looked up in vel::dmath first.
double pub_sin(double x) {
    return sin(x);
}
double pub_cos(double x) {
    return cos(x);
}
double pub_exp(double x) {
    return exp(x);
}
double pub_log(double x) {
    return log(x);
}

// Shared by the sine and the cosine, as each has its zeros at multiples of pi/2 and both reduce
// the argument the same way in the tests' eyes: what is hard for one is worth trying on the other.
const std::vector<Draw> kTrigDraws = {
    {"engine angles", 1500000, [](auto& g) { return kPi * uniform(g, -4, 4); }},
    {"degrees", 500000, [](auto& g) { return uniform(g, -720, 720) * kPi / 180.0; }},
    {"all magnitudes", 1500000, [](auto& g) { return magnitudes(g, -30, 22); }},
    {"next to k pi/2", 500000,
     [](auto& g) {
         // k goes up to 199999, so the base reaches about 314158. The added offset, of either sign
         // and between 2^-40 and 2^-10, puts the argument close to the multiple without always
         // hitting the nearest double.
         const double k = static_cast<double>(g() % 200000);
         return k * (kPi / 2) + magnitudes(g, -40, -10);
     }},
};

TEST(FastMath, SinMatchesReference) {
    run_one("sin", detail::fast_sin, pub_sin, detail::sin_reference, kTrigDraws);
}

TEST(FastMath, CosMatchesReference) {
    run_one("cos", detail::fast_cos, pub_cos, detail::cos_reference, kTrigDraws);
}

// The ranges run a little past both ends on purpose: exp(710) is infinite and exp(-746) is zero,
// so overflow, gradual underflow and the change between them are all compared with the reference.
TEST(FastMath, ExpMatchesReference) {
    run_one("exp", detail::fast_exp, pub_exp, detail::exp_reference,
            {
                {"engine range", 1000000, [](auto& g) { return uniform(g, -4.5, 0.0); }},
                {"whole range", 1500000, [](auto& g) { return uniform(g, -746, 710); }},
                {"all magnitudes", 1000000, [](auto& g) { return magnitudes(g, -60, 10); }},
                {"near the range's ends", 500000,
                 [](auto& g) { return (g() & 1) ? uniform(g, 705, 710) : uniform(g, -746, -705); }},
            });
}

// The mask in the second family clears the sign and the lowest exponent bit. The exponent field
// can then never be all ones, so no infinity or NaN is drawn; those come from the hard values.
// Arguments near 1 have a family of their own because the logarithm goes through zero there.
TEST(FastMath, LogMatchesReference) {
    run_one("log", detail::fast_log, pub_log, detail::log_reference,
            {
                {"engine range", 1000000, [](auto& g) { return uniform(g, 1e-3, 1e3); }},
                {"all positive doubles", 1500000,
                 [](auto& g) { return std::bit_cast<double>(g() & 0x7FEFFFFFFFFFFFFFull); }},
                {"near 1", 1000000, [](auto& g) { return 1.0 + magnitudes(g, -52, -6); }},
                {"0.5 to 2", 500000, [](auto& g) { return uniform(g, 0.5, 2.0); }},
            });
}

TEST(FastMath, PowMatchesReference) {
    // The two-argument counterpart of check_one, which also puts both arguments into the message.
    const auto one = [](Tally& t, double x, double y) {
        double f = 0.0;
        const bool answered = detail::fast_pow(x, y, f);
        t.check(f, answered, pow(x, y), detail::pow_reference(x, y), hex(x) + ", " + hex(y));
    };
    {
        Tally t{"pow", "special and boundary values"};
        const double ys[] = {0.0,    -0.0,      1.0,    -1.0,    2.0,   -2.0,   3.0,    0.5,
                             -0.5,   1.0 / 3.0, 2.4,    1 / 2.4, 1e300, -1e300, 0x1p64, 0x1p65,
                             1074.0, -1074.0,   1024.0, kInf,    -kInf, kNaN,   1e-300, kDenormMin};
        // Crosses every hard x with all 24 exponents, so zeros, infinities, NaN and negative bases
        // each meet integer, fractional, huge and tiny powers.
        for (const double x : hard_arguments())
            for (const double y : ys) one(t, x, y);
        t.report();
    }
    {
        // Integer powers of small integers and their reciprocals: exact
        // results, or (for large powers) exact midpoints nowhere near.
        Tally t{"pow", "integer powers"};
        // Small powers such as 12^10 fit a double exactly, whereas 12^40 has to be rounded. The
        // negative bases check that the sign follows the parity of k.
        for (int32_t b = 2; b <= 12; ++b)
            for (int32_t k = -40; k <= 40; ++k) {
                one(t, b, k);
                one(t, 1.0 / b, k);
                one(t, -static_cast<double>(b), k);
            }
        // Crosses both ends of the exponent range: the result is infinite from k = 1024 on,
        // subnormal from -1023 down to -1074, and zero below that.
        for (int32_t k = -1100; k <= 1100; ++k) one(t, 2.0, k);
        one(t, 4.0, 0.5);
        one(t, 27.0, 1.0 / 3.0);
        t.report();
    }
    std::mt19937_64 rng(0x90E);
    // Here x and y are generators, not values. Those that return a constant draw nothing from rng,
    // so turning one into a random draw shifts the arguments of everything after it.
    const struct {
        const char* what;
        int32_t count;
        std::function<double(std::mt19937_64&)> x, y;
    } draws[] = {
        {"engine: x^2.4", 1000000, [](auto& g) { return uniform(g, 0.0, 1.1); }, [](auto&) { return 2.4; }},
        {"engine: x^(1/3)", 1000000, [](auto& g) { return uniform(g, 0.0, 1.1); },
         [](auto&) { return 1 / 3.0; }},
        {"engine: x^(1/2.4)", 1000000, [](auto& g) { return uniform(g, 0.0, 1.1); },
         [](auto&) { return 1 / 2.4; }},
        {"all x, y = 1/3", 1000000,
         [](auto& g) { return std::bit_cast<double>(g() & 0x7FEFFFFFFFFFFFFFull); },
         [](auto&) { return 1 / 3.0; }},
        {"all x, |y| < 2", 1000000,
         [](auto& g) { return std::bit_cast<double>(g() & 0x7FEFFFFFFFFFFFFFull); },
         [](auto& g) { return uniform(g, -2, 2); }},
        {"|x| 2^-20..2^20, |y| < 30", 1000000, [](auto& g) { return magnitudes(g, -20, 20); },
         [](auto& g) { return uniform(g, -30, 30); }},
        {"x near 1, large y", 500000, [](auto& g) { return 1.0 + magnitudes(g, -40, -5); },
         [](auto& g) { return magnitudes(g, 0, 40); }},
        {"|x| < 16, integer y", 500000, [](auto& g) { return uniform(g, -16, 16); },
         [](auto& g) { return static_cast<double>(static_cast<int32_t>(g() % 61) - 30); }},
    };
    for (const auto& d : draws) {
        Tally t{"pow", d.what};
        for (int32_t i = 0; i < d.count; ++i) {
            // Drawn into a local first, so that x always takes its numbers from the generator
            // before y. As two arguments of one call their order would be up to the compiler, and
            // the tested pairs with it.
            const double x = d.x(rng);
            one(t, x, d.y(rng));
        }
        t.report();
    }
}

}  // namespace
}  // namespace vel::dmath
