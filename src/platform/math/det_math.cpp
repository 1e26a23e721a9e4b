// Double-double evaluation: every intermediate is an unevaluated sum hi + lo
// of two doubles (about 106 significant bits), built from the error-free
// transformations (two-sum, Dekker's product) that IEEE rounding makes exact.
// Only the final hi + lo is rounded to a double. This is the reference: the
// public functions (det_math_fast.cpp) answer from a quicker evaluation when
// its error bound proves the same rounding, and come here otherwise.
#include "platform/math/det_math.h"
#include "platform/math/det_math_detail.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace vel::dmath {
namespace {

struct DD {
    double hi;
    double lo;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline DD fast_two_sum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

inline DD two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline void split(double a, double& hi, double& lo) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

inline DD two_prod(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DD add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    const DD t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = fast_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return fast_two_sum(s.hi, s.lo);
}

inline DD add(DD a, double b) {
    DD s = two_sum(a.hi, b);
    s.lo += a.lo;
    return fast_two_sum(s.hi, s.lo);
}

inline DD neg(DD a) {
    return {-a.hi, -a.lo};
}

inline DD mul(DD a, DD b) {
    DD p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

inline DD mul(DD a, double b) {
    DD p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return fast_two_sum(p.hi, p.lo);
}

DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = add(a, neg(mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = add(r, neg(mul(b, q2)));
    const double q3 = r.hi / b.hi;
    const DD q = fast_two_sum(q1, q2);
    return add(q, q3);
}

// The double a over the double-double b: a quotient and one correction from
// the exact remainder (a - q b.hi is exact, q b.hi being within a factor of 2
// of a).
inline DD quotient(double a, DD b) {
    const double q1 = a / b.hi;
    const DD p = two_prod(q1, b.hi);
    const double rem = ((a - p.hi) - p.lo) - q1 * b.lo;
    return fast_two_sum(q1, rem / b.hi);
}

// Exact scaling by 2^k for results in the normal range (or overflowing to
// infinity, which the multiplication rounds as IEEE says).
inline double pow2(int32_t k) {
    return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

double scale(double v, int32_t k) {
    if (k > 1023) return v * pow2(1023) * pow2(k - 1023);
    return v * pow2(k);
}

// Splits a finite nonzero x into m * 2^e with m in [1, 2).
void decompose(double x, double& m, int32_t& e) {
    uint64_t bits = std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFull;
    e = 0;
    if ((bits >> 52) == 0) {  // subnormal: bring it into the normal range first
        bits = std::bit_cast<uint64_t>(std::bit_cast<double>(bits) * 18014398509481984.0);  // 2^54
        e = -54;
    }
    e += static_cast<int32_t>(bits >> 52) - 1023;
    m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
}

inline bool is_nan(double x) {
    return x != x;
}
inline double abs_of(double x) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFull);
}
inline bool sign_bit(double x) {
    return (std::bit_cast<uint64_t>(x) >> 63) != 0;
}

// floor for |x| < 2^52, by the integer conversion (exact).
inline double floor_small(double x) {
    const double t = static_cast<double>(static_cast<int64_t>(x));
    return t > x ? t - 1.0 : t;
}

constexpr int32_t kFactorials = 28;
constexpr int32_t kLogTable = 128;  // log(1 + j / kLogTable)

struct Tables {
    DD inv_fact[kFactorials];  // 1 / n!
    DD inv_odd[48];            // 1 / (2k + 1)
    DD ln2;
    DD log_c[2 * kLogTable];  // log(1 + (j - kLogTable) / kLogTable), for c in [1/2, 2)
    DD exp2_j[64];            // 2^(j / 64)
};

// 2 atanh(u) = 2 (u + u^3/3 + u^5/5 + ...), with `terms` terms.
DD two_atanh(const Tables& t, DD u, int32_t terms) {
    const DD u2 = mul(u, u);
    DD s = t.inv_odd[terms - 1];
    for (int32_t k = terms - 2; k >= 0; --k) s = add(mul(s, u2), t.inv_odd[k]);
    s = mul(s, u);
    return {2.0 * s.hi, 2.0 * s.lo};
}

Tables make_tables() {
    Tables t{};
    t.inv_fact[0] = {1.0, 0.0};
    for (int32_t n = 1; n < kFactorials; ++n) t.inv_fact[n] = div(t.inv_fact[n - 1], DD{double(n), 0.0});
    for (int32_t k = 0; k < 48; ++k) t.inv_odd[k] = div(DD{1.0, 0.0}, DD{double(2 * k + 1), 0.0});
    // log 2 = 2 atanh(1/3); (1/3)^96 is far below the last bit kept.
    t.ln2 = two_atanh(t, div(DD{1.0, 0.0}, DD{3.0, 0.0}), 48);
    for (int32_t j = 0; j < 2 * kLogTable; ++j) {
        const double c = 1.0 + double(j - kLogTable) / kLogTable;  // exact, in [0, 2)
        if (j < kLogTable / 2) continue;                           // c < 1/2 is never used
        // log c = 2 atanh((c - 1) / (c + 1)), |(c - 1) / (c + 1)| <= 1/3.
        t.log_c[j] = two_atanh(t, div(DD{c - 1.0, 0.0}, DD{c + 1.0, 0.0}), 48);
    }
    // 2^(j/64) = exp(j log 2 / 64), by the full series (|r| < 0.7, 30 terms).
    for (int32_t j = 0; j < 64; ++j) {
        const DD r = mul(t.ln2, double(j) / 64.0);
        DD e = t.inv_fact[kFactorials - 1];
        for (int32_t n = kFactorials - 2; n >= 0; --n) e = add(mul(e, r), t.inv_fact[n]);
        t.exp2_j[j] = e;
    }
    return t;
}

const Tables& tables() {
    static const Tables t = make_tables();
    return t;
}

// --- exp ---------------------------------------------------------------

// Rounds the double-double value v * 2^k (v near 1) to a double, including
// results in the subnormal range, where it rounds once at the final ulp.
double finish_scaled(DD v, int32_t k) {
    if (k >= -1021) return scale(v.hi, k);
    // v * 2^(k + 1074) is the result in units of the smallest subnormal; below
    // a quarter of that unit (k + 1074 < -2, v < 2) it rounds to zero.
    const int32_t up = k + 1074;
    if (up < -2) return 0.0;
    const double f = pow2(up);
    const DD y = {v.hi * f, v.lo * f};  // exact: both parts stay normal
    const double fl = floor_small(y.hi);
    const double d = (y.hi - fl) + y.lo;
    double n = fl;
    if (d > 0.5 || (d == 0.5 && static_cast<int64_t>(fl) % 2 != 0)) n = fl + 1.0;
    return n * std::numeric_limits<double>::denorm_min();  // exact
}

// exp of the double-double x, x.hi within [-746, 710]: x = (64 k + j) log 2 / 64
// + r, exp x = 2^k 2^(j/64) exp r with |r| <= log 2 / 128. The series of exp r
// is summed in double-double up to r^3; the rest, below 2^-30, in double.
double exp_dd(DD x) {
    const Tables& t = tables();
    const int32_t n = static_cast<int32_t>(floor_small(x.hi * 92.33248261689366 + 0.5));  // 64 / log 2
    const int32_t j = n & 63;
    const int32_t k = n >> 6;
    const DD step = {t.ln2.hi / 64.0, t.ln2.lo / 64.0};
    const DD r = add(x, neg(mul(step, double(n))));
    const double rh = r.hi;
    double tail = t.inv_fact[10].hi;
    for (int32_t m = 9; m >= 4; --m) tail = tail * rh + t.inv_fact[m].hi;
    tail *= (rh * rh) * (rh * rh);
    DD s = add(mul(t.inv_fact[3], r), t.inv_fact[2]);
    s = add(mul(s, r), 1.0);
    s = add(mul(s, r), 1.0);
    s = add(s, tail);
    return finish_scaled(mul(t.exp2_j[j], s), k);
}

// --- log ---------------------------------------------------------------

// log x for finite x > 0, as a double-double.
DD log_dd(double x) {
    const Tables& t = tables();
    double m;
    int32_t e;
    decompose(x, m, e);
    if (m > 1.4142135623730951) {  // centre m around 1 so that log x near x = 1 stays relative
        m *= 0.5;
        ++e;
    }
    // m = c (1 + ...), c = 1 + i / 128 nearest m; m - c is exact (Sterbenz).
    const int32_t i = static_cast<int32_t>(floor_small((m - 1.0) * kLogTable + 0.5));
    const double c = 1.0 + double(i) / kLogTable;
    const double d = m - c;
    // log(m / c) = 2 atanh((m - c) / (m + c)), |u| < 1/360.
    const DD u = quotient(d, two_sum(m, c));
    // 2u + 2u^3/3 in double-double, the rest (below 2^-36 of it) in double.
    const double uh = u.hi, u2 = uh * uh;
    const double rest =
        2.0 * (u2 * u2 * uh) * (t.inv_odd[2].hi + u2 * (t.inv_odd[3].hi + u2 * t.inv_odd[4].hi));
    const DD u3 = mul(mul(u, u), u);
    DD l =
        add(add(DD{2.0 * u.hi, 2.0 * u.lo}, mul(u3, DD{2.0 * t.inv_odd[1].hi, 2.0 * t.inv_odd[1].lo})), rest);
    l = add(l, t.log_c[i + kLogTable]);
    if (e != 0) l = add(l, mul(t.ln2, double(e)));
    return l;
}

// --- sin, cos ----------------------------------------------------------

// Bits of 2/pi after the binary point, most significant first.
constexpr uint32_t kTwoOverPi[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
};
constexpr int32_t kTwoOverPiBits = 32 * static_cast<int32_t>(sizeof(kTwoOverPi) / sizeof(kTwoOverPi[0]));

constexpr DD kHalfPi = {1.5707963267948966, 6.123233995736766e-17};

// 32 bits of 2/pi starting after bit `start` (bits start+1 .. start+32), zero
// past the table.
inline uint32_t two_over_pi_word(int32_t start) {
    constexpr int32_t kCount = kTwoOverPiBits / 32;
    const int32_t q = start / 32, off = start % 32;
    const uint32_t a = q < kCount ? kTwoOverPi[q] : 0u;
    if (off == 0) return a;
    const uint32_t b = q + 1 < kCount ? kTwoOverPi[q + 1] : 0u;
    return (a << off) | (b >> (32 - off));
}

// Reduces finite |x| > pi/4 to r = x - q pi/2, |r| <= pi/4 (a hair more),
// exactly in integer arithmetic on the bits of 2/pi (x times 2/pi modulo 4,
// keeping some 190 bits after the point), so that no argument loses accuracy.
DD reduce_half_pi(double x, int32_t& quadrant) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int32_t biased = static_cast<int32_t>(bits >> 52) & 0x7FF;
    const uint64_t mant = (bits & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull;
    const int32_t e = biased - 1075;  // x = mant * 2^e
    // Bits of 2/pi up to index e - 2 contribute multiples of 4 to x * 2/pi.
    const int32_t s = e - 2 > 0 ? e - 2 : 0;
    constexpr int32_t kWords = 6;
    uint32_t w[kWords];  // little-endian window: bits s+1 .. s+192
    for (int32_t k = 0; k < kWords; ++k) w[kWords - 1 - k] = two_over_pi_word(s + 32 * k);
    const uint32_t m0 = static_cast<uint32_t>(mant), m1 = static_cast<uint32_t>(mant >> 32);
    uint32_t p[kWords + 2] = {};
    for (int32_t k = 0; k < kWords; ++k) {
        uint64_t carry = 0;
        const uint32_t mk[2] = {m0, m1};
        for (int32_t j = 0; j < 2; ++j) {
            const uint64_t v = static_cast<uint64_t>(mk[j]) * w[k] + p[k + j] + carry;
            p[k + j] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
        for (int32_t j = k + 2; carry != 0 && j < kWords + 2; ++j) {
            const uint64_t v = static_cast<uint64_t>(p[j]) + carry;
            p[j] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
    }
    // x * 2/pi = p * 2^-(192 + s - e) modulo 4.
    const int32_t shift = 192 + s - e;  // in [194, 246]
    auto bit_at = [&](int32_t i) -> uint32_t { return i < 0 ? 0u : (p[i / 32] >> (i % 32)) & 1u; };
    auto word_below = [&](int32_t top) -> uint32_t {  // bits top-1 .. top-32, top in [66, 246]
        const int32_t low = top - 32, idx = low / 32, off = low % 32;
        if (off == 0) return p[idx];
        return (p[idx] >> off) | (p[idx + 1] << (32 - off));
    };
    quadrant = static_cast<int32_t>(bit_at(shift) | (bit_at(shift + 1) << 1));
    constexpr int32_t kFrac = 5;
    uint32_t f[kFrac];  // fraction, most significant word first
    for (int32_t k = 0; k < kFrac; ++k) f[k] = word_below(shift - 32 * k);
    bool negative = false;
    if (f[0] & 0x80000000u) {  // past half a quadrant: take the next one, r = f - 1
        negative = true;
        quadrant = (quadrant + 1) & 3;
        uint64_t carry = 1;
        for (int32_t k = kFrac - 1; k >= 0; --k) {
            const uint64_t v = static_cast<uint64_t>(~f[k]) + carry;
            f[k] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
    }
    DD frac = {0.0, 0.0};
    double unit = 1.0;
    for (int32_t k = 0; k < kFrac; ++k) unit *= 2.3283064365386963e-10;  // 2^-32 per word
    for (int32_t k = kFrac - 1; k >= 0; --k) {
        frac = add(frac, static_cast<double>(f[k]) * unit);
        unit *= 4294967296.0;
    }
    DD r = mul(frac, kHalfPi);
    return negative ? neg(r) : r;
}

// The signed Taylor coefficient (-1)^(n/2) / n! of sin (odd n) and cos (even n).
inline DD taylor(const Tables& t, int32_t n) {
    return (n / 2) % 2 == 0 ? t.inv_fact[n] : neg(t.inv_fact[n]);
}

// The series of sin r / r (odd indices) and cos r (even) in r^2 for |r| <= pi/4 (a hair more), cut
// where the next term is below 2^-100: the terms from r^(m+2) on, below 2^-29
// of the result, are summed in double, the leading ones in double-double.
DD series(const Tables& t, DD r2, int32_t top, int32_t m) {
    double tail = taylor(t, top).hi;
    for (int32_t n = top - 2; n > m; n -= 2) tail = tail * r2.hi + taylor(t, n).hi;
    DD s = add(mul(r2, tail), taylor(t, m));
    for (int32_t n = m - 2; n >= 0; n -= 2) s = add(mul(s, r2), taylor(t, n));
    return s;
}

DD sin_small(DD r) {
    const Tables& t = tables();
    return mul(series(t, mul(r, r), 25, 9), r);  // r (1 - r^2/3! + ...)
}

DD cos_small(DD r) {
    const Tables& t = tables();
    return series(t, mul(r, r), 26, 10);
}

// sin (want_cos false) or cos of x.
double sin_cos(double x, bool want_cos) {
    if (is_nan(x)) return x + x;
    const double ax = abs_of(x);
    if (ax == kInf) return kNaN;
    if (ax < 7.450580596923828e-09) {  // 2^-27: sin x rounds to x, cos x to 1
        return want_cos ? 1.0 : x;
    }
    int32_t q = 0;
    DD r = {ax, 0.0};
    if (ax > 0.7853981633974483) r = reduce_half_pi(ax, q);
    if (want_cos) {
        // cos(|x|) = cos x; quadrants 1..3 are -sin, -cos, sin.
        const DD v = (q & 1) ? sin_small(r) : cos_small(r);
        const bool minus = q == 1 || q == 2;
        return minus ? -v.hi : v.hi;
    }
    const DD v = (q & 1) ? cos_small(r) : sin_small(r);
    const bool minus = (q >= 2) != sign_bit(x);
    return minus ? -v.hi : v.hi;
}

}  // namespace

namespace detail {

double sin_reference(double x) {
    return sin_cos(x, false);
}

double cos_reference(double x) {
    return sin_cos(x, true);
}

double exp_reference(double x) {
    if (is_nan(x)) return x + x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    if (abs_of(x) < 5.551115123125783e-17) return 1.0 + x;  // 2^-54: rounds to 1
    return exp_dd(DD{x, 0.0});
}

double log_reference(double x) {
    if (is_nan(x)) return x + x;
    if (x == 0.0) return -kInf;
    if (x < 0.0) return kNaN;
    if (x == kInf) return x;
    return log_dd(x).hi;
}

}  // namespace detail

namespace {

// 0: y is not an integer, 1: odd integer, 2: even integer.
int32_t integer_kind(double y) {
    const double ay = abs_of(y);
    if (ay >= 9007199254740992.0) return ay == kInf ? 0 : 2;  // 2^53 and above are even
    const double f = floor_small(ay);
    if (f != ay) return 0;
    return static_cast<int64_t>(f) % 2 != 0 ? 1 : 2;
}

}  // namespace

double detail::pow_reference(double x, double y) {
    if (y == 0.0) return 1.0;
    if (x == 1.0) return 1.0;
    if (is_nan(x) || is_nan(y)) return x + y;
    const double ay = abs_of(y);
    const double ax = abs_of(x);
    const int32_t kind = integer_kind(y);
    if (ay == kInf) {
        if (ax == 1.0) return 1.0;  // (-1)^inf
        return (ax < 1.0) == (y < 0.0) ? kInf : 0.0;
    }
    if (x == 0.0 || ax == kInf) {
        // Zero and infinity: the magnitude is 0 or inf, the sign that of x for odd y.
        const bool big = (x == 0.0) == (y < 0.0);
        const double mag = big ? kInf : 0.0;
        return (kind == 1 && sign_bit(x)) ? -mag : mag;
    }
    if (x < 0.0 && kind == 0) return kNaN;
    const bool negate = x < 0.0 && kind == 1;
    double r;
    if (y == 1.0) {
        r = ax;
    } else if (y == 2.0) {
        r = ax * ax;  // one rounding: already the correctly rounded square
    } else if (y == -1.0) {
        r = 1.0 / ax;
    } else if (ay > 18446744073709551616.0) {
        // |y| > 2^64 and x != 1: |y log x| > 2^11, far past both ends of the range.
        r = (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
    } else {
        const DD z = mul(log_dd(ax), y);
        if (z.hi > 709.8)
            r = kInf;
        else if (z.hi < -745.2)
            r = 0.0;
        else
            r = exp_dd(z);
    }
    return negate ? -r : r;
}

}  // namespace vel::dmath
