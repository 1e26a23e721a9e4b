// The public elementary functions: a quick evaluation in plain double
// arithmetic with a proven error bound, and the double-double reference
// (det_math.cpp) whenever that bound cannot settle the rounding.
//
// Rounding test. A quick evaluation gives hi + lo and a radius R no smaller
// than its error. If hi + (lo + R) and hi + (lo - R) round to the same double,
// every value within R of hi + lo rounds to it (rounding is monotone), so it
// is the correctly rounded result. R also carries an allowance of 2^-78 of
// the result for the reference's own error (its design keeps it near
// 2^-100): whenever the test passes, the reference's value lies in the same
// interval and rounds to the same double, so the answer is the reference's
// to the bit. The slack in each R below (a factor 2 or more over the bound
// derived) covers that allowance and the roundings of lo +- R and of R.
//
// Only IEEE double add, multiply and conversions: no fused multiply-add (the
// build forbids contraction) and no extended precision, so every target runs
// the same operations on the same values. Products that must be exact are
// split in Veltkamp's way into 26-bit halves.
#include <bit>
#include <cstdint>

#include "platform/math/det_math.h"
#include "platform/math/det_math_detail.h"

namespace vel::dmath {
namespace {

struct ExpEntry {
    double hi, lo;  // 2^(j/512) = hi + lo
};
struct LogEntry {
    double c;           // at most 11 significant bits, c m near 1
    double neg_log_hi;  // -log c, a multiple of 2^-42
    double neg_log_lo;  // the rest
};
struct CbrtEntry {
    double hi, lo, hi26;  // hi26: the top 26 bits of hi
};
struct TrigEntry {
    double sin_hi, sin_lo, sin26, cos_hi, cos_lo, cos26;  // of j pi / 256
};

#include "platform/math/fast_math_tables.inc"

constexpr double kShifter = 0x1.8p52;   // adding it rounds to an integer, read from the low bits
constexpr double kSplit = 134217729.0;  // 2^27 + 1

constexpr double kExpRadius = 0x1.6p-63;  // 2^-62.5
constexpr double kLogRadius = 0x1p-64;
constexpr double kCbrtRadius = 0x1.6p-65;  // 2^-64.5
constexpr double kTrigRadius = 0x1p-64;
constexpr double kTrigReduction = 0x1p-84;  // absolute, from the reduction by pi / 256

inline double abs_of(double x) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFull);
}

inline void split(double a, double& hi, double& lo) {
    const double t = kSplit * a;
    hi = t - (t - a);
    lo = a - hi;
}

// The low 32 bits of the integer that `shifted` (= v + kShifter) holds.
inline uint32_t low_word(double shifted) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(shifted));
}

inline bool settles(double hi, double lo, double radius, double& out) {
    const double up = hi + (lo + radius);
    const double down = hi + (lo - radius);
    if (up != down) return false;
    out = up;
    return true;
}

// --- exp -----------------------------------------------------------------
// exp(zh + zl) for |zh| <= 708, |zl| <= 2^-51 |zh| (so the result is normal).
// zh = (512 k + j) log 2 / 512 + r: exp = 2^k T_j e^r, T_j = 2^(j/512).
// Reduction: n log2/512 is taken as n c1 + n c2, c1 of 34 bits, so n c1 is
// exact (|n| < 2^19) and so is zh - n c1 (Sterbenz); r = rh + rl by an exact
// two-sum of that and -n c2, plus zl. The rounding of n c2 and c1 + c2 !=
// log 2 / 512 leave under 2^-76.5 (absolute in r, so relative in the
// result). |rh| <= log 2 / 1024 < 2^-10.5.
// e^r - 1 = rh + s, s = P(rh) + rl (1 + rh + P), P = rh^2/2 + ... + rh^5/5!:
// the next term is below 2^-72.5; P in double is off by at most 3.1 2^-53 of
// |P| <= 2^-22, i.e. 2^-73.4.
// T (1 + rh + s) = T.hi + T.hi rh + T.hi s + T.lo (1 + rh + s): T.hi rh is
// rounded once (2^-53 of at most 2^-10.5 of T: the dominant 2^-63.5), its sum
// with T.hi is an exact fast two-sum, and the rest sums in lo as T.hi P +
// (T.lo (1 + rh) + w (1 + rh) + (w + T.lo) P), w = T.hi rl, so that only the
// last few operations wait for P; the dropped T.lo rl (1 + rh + P) is below
// 2^-95. Its terms (at most 2^-21 of T) add about six roundings of 2^-74. Total under 2^-63.4
// of the result (plus `extra` for an inexact zh, zl); the radius is 2^-62.5.
inline bool exp_parts(double zh, double zl, double extra, double& out) {
    const double shifted = zh * kExpInvStep + kShifter;
    const double nd = shifted - kShifter;
    const int32_t n = static_cast<int32_t>(low_word(shifted));
    const double u = zh - nd * kExpStep1;
    const double v = nd * kExpStep2;
    const double rh = u - v;
    const double bv = rh - u;
    const double rl = ((u - (rh - bv)) - (v + bv)) + zl;
    const double rsq = rh * rh;
    const double p = rsq * ((0.5 + rh * (1.0 / 6.0)) + rsq * (1.0 / 24.0 + rh * (1.0 / 120.0)));
    const ExpEntry& t = kExp2[n & 511];
    const double head = t.hi * rh;
    const double hi = t.hi + head;
    const double err = head - (hi - t.hi);
    const double w = t.hi * rl;
    const double early = (t.lo + t.lo * rh) + w * (1.0 + rh);  // all but the terms in P
    const double lo = err + (t.hi * p + (early + (w + t.lo) * p));
    double m;
    if (!settles(hi, lo, hi * (kExpRadius + extra), m)) return false;
    const int32_t k = n >> 9;  // in [-1022, 1021]: 2^k is normal and m 2^k exact
    return (out = m * std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52)), true;
}

// --- log -----------------------------------------------------------------
// x = 2^e m, m in [1, 2), halved (e + 1) from m >= 1 + 106/256 so that m stays
// near 1. With i the top 8 fraction bits, c = c_i is a multiple of 2^-9
// (2^-8 for a halved m) with |m c - 1| <= 2^-8 (c = 1 for the two intervals
// that touch 1, so log x near 1 keeps its relative accuracy). m c - 1 is then
// a multiple of 2^-61 below 2^-8: a double, r. With mh = m without its low 27
// bits (26 significant bits) and ml = m - mh, a = mh c - 1 (26 bits, a
// multiple of 2^-34) and b = ml c (|b| < 2^-24.5) are exact products and
// differences, and r = a + b is exact because its value is a double.
// log x = e log2 - log c + log1p(r), log1p(r) = r - r^2/2 + r^3 Q(r), Q to
// r^6/9 (the next term, r^10/10, below 2^-83). r^2/2 = qh + ql, qh = a^2/2
// exact, ql = b (a + b/2) off by under 2^-52 |b| |r| <= 2^-77 |r|. For a
// halved m, mh is m rounded up rather than down, so where c = 1 a and b have
// the sign of r and |a|, |b| <= |r|: no cancellation just below 1.
// big = e log2.hi - log c .hi is exact (both multiples of 2^-42, below 2^10),
// and so is big + a (a multiple of 2^-34, below 2^10). hi, e1 is the exact
// fast two-sum of that and -qh (|big + a| >= 2^-9 > |qh| where big != 0). For
// big = 0 (e = 0, c = 1) r takes the place of big + a, and b stays out of lo.
// What remains is rounded: r^3 Q (below 2^-25.5, four roundings: 2^-76.6)
// and four additions in lo (2^-77 each at most, plus 2^-106 of hi): under
// 2^-75.3 absolute while |log x| >= 2^-9 (big != 0 means x is at least 2^-8
// or 2^-9 from 1), so under 2^-66.3 relative. Where big = 0 every term scales
// with r and the error stays under 2^-68 of the result. The radius is 2^-64.
// The reduction above, for table row i: r = m c - 1 exactly, with its parts.
struct LogReduced {
    int32_t e;  // with m's halving counted in
    uint32_t i;
    double r, a, b;
};

constexpr uint32_t kLogHalve = 106;

inline LogReduced reduce_for_log(uint64_t bits) {
    LogReduced v;
    v.e = static_cast<int32_t>(bits >> 52) - 1023;
    v.i = static_cast<uint32_t>(bits >> 44) & 255u;
    uint64_t mbits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    if (v.i >= kLogHalve) {
        mbits -= 0x0010000000000000ull;
        ++v.e;
    }
    const double c = kLog[v.i].c;
    const double m = std::bit_cast<double>(mbits);
    // Rounded up where m is halved, down elsewhere: where c = 1, a and b then
    // share the sign of r, so that r^2 / 2 from them keeps r's relative accuracy.
    const uint64_t up = v.i >= kLogHalve ? uint64_t{0x7FFFFFF} : 0;
    const double mh = std::bit_cast<double>((mbits + up) & ~uint64_t{0x7FFFFFF});
    v.a = mh * c - 1.0;
    v.b = (m - mh) * c;
    v.r = v.a + v.b;
    return v;
}

inline void log_parts(uint64_t bits, double& hi, double& lo) {
    const LogReduced v = reduce_for_log(bits);
    const LogEntry& t = kLog[v.i];
    const double r = v.r, a = v.a, b = v.b;
    const double qh = 0.5 * (a * a);
    const double ql = b * (a + 0.5 * b);
    const double rsq = r * r;
    const double r4 = rsq * rsq;
    const double q = ((1.0 / 3.0 - r * 0.25) + rsq * (0.2 - r * (1.0 / 6.0))) +
                     r4 * ((1.0 / 7.0 - r * 0.125) + rsq * (1.0 / 9.0));
    const double cube = rsq * r * q;
    const double de = static_cast<double>(v.e);
    const double big = de * kLn2Hi + t.neg_log_hi;
    const bool near_one = big == 0.0;
    const double head = near_one ? r : big + a;
    const double rest = near_one ? 0.0 : b;
    hi = head - qh;
    const double e1 = (head - hi) - qh;
    lo = (e1 + (rest + ((de * kLn2Lo + t.neg_log_lo) - ql))) + cube;  // the slowest term last
}

// Positive, normal and finite.
inline bool positive_normal(uint64_t bits) {
    return bits - 0x0010000000000000ull < 0x7FE0000000000000ull;
}

// --- x^(1/3) ---------------------------------------------------------------
// The colour conversions' cube root, pow(x, y3) with y3 = 1/3 rounded = 1/3 -
// d, d = 2^-54/3: x^y3 = x^(1/3) e^(-d log x). With x = 2^e m reduced as for
// log (m c_i - 1 = t exactly, m halved when h = 1) and e = 3k + rho:
// x^(1/3) = 2^k G (1 + t)^(1/3), G = (2^(rho + h) / c_i)^(1/3) from a
// table. (1 + t)^(1/3) = 1 + t/3 + t^2 P(t), the binomial series to t^9 (the
// next term under 2^-84 for |t| <= 2^-8). t/3 = tau + rem/3 exactly, rem = (t - 2 tau) -
// tau being two exact (Sterbenz) subtractions. e^(-d log x) = 1 - kappa,
// kappa = d ((e + h) log 2 - log c_i + t): log x to 2^-15 is enough, kappa
// being at most 2^-46, so its error stays under 2^-70.
// G (1 + tau + rest): G.hi tau split, G.hi26 tau26 exact, its sum with G.hi an
// exact fast two-sum; t^2 P (at most 2^-17.2, off by 2^-68.6) and about four
// roundings of 2^-69.3 in lo: under 2^-66.5 of the result in all; the radius
// is 2^-64.5.
inline bool third_power(uint64_t bits, double& out) {
    const LogReduced v = reduce_for_log(bits);
    const int32_t h = v.i >= kLogHalve ? 1 : 0;
    const int32_t biased = v.e - h + 1026;  // 3 * 342 + the exponent of x, positive
    const int32_t k = biased / 3 - 342;
    const int32_t rho = biased - 3 * (biased / 3);
    const LogEntry& lt = kLog[v.i];
    const double t = v.r;
    const double tau = t * (1.0 / 3.0);
    const double rem = (t - 2.0 * tau) - tau;
    const double* c = kCbrtSeries;
    const double p =
        c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * (c[4] + t * (c[5] + t * (c[6] + t * c[7]))))));
    const double kappa = 0x1.5555555555555p-56 * (static_cast<double>(v.e) * kLn2Hi + lt.neg_log_hi + t);
    const double rest0 = rem * (1.0 / 3.0) + (t * t) * p;
    const double rest = rest0 - kappa * (1.0 + (tau + rest0));
    const CbrtEntry& g = kCbrt[rho][v.i];
    double t1, t2;
    split(tau, t1, t2);
    const double g2 = g.hi - g.hi26;
    const double head = g.hi26 * t1;
    const double hi = g.hi + head;
    const double err = head - (hi - g.hi);
    const double cross = (g.hi26 * t2 + g2 * t1) + g2 * t2;
    const double lo = err + (g.hi * rest + (cross + (g.lo + g.lo * (tau + rest))));
    double r;
    if (!settles(hi, lo, hi * kCbrtRadius, r)) return false;
    out = r * std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
    return true;
}

// --- sin, cos ------------------------------------------------------------
// |x| = n pi/256 + r for 2^-27 <= |x| <= 2^20 (so |n| < 2^27): pi/256 is
// h1 + h2 + h3, h1 and h2 of 26 bits, so n h1, |x| - n h1 and n h2 are exact
// and their difference an exact two-sum; n h3 and h3's own truncation leave
// under 2^-85 absolute in r (the radius adds 2^-84, so arguments near a
// multiple of pi/256 fall back). |r| <= pi/512 < 2^-7.35.
// With n = 128 quadrant + j, the value is A cos r + B sin r for the table's
// (A, B) = (sin, cos) or (cos, -sin) of j pi/256. cos r - 1 = q (to r^8, the
// next term under 2^-95), sin r - r = p (to r^7, under 2^-84); rl enters as
// B rl - A rh rl. B rh: B26 rh26 exact, and A plus it an exact fast two-sum
// (A = 0 or |A| >= sin(pi/256) >= 2 |r|). The dominant error is q's (r^2
// rounded: 2^-52 of 2^-15.7) and the roundings of A q and of lo's last two
// additions: under 2^-66.2 of max(|A|, |r|), and the result is at least half
// of that (its argument stays pi/512 from the table point's zero): under
// 2^-65.2 relative. The radius is 2^-64 of the result plus 2^-84.
inline bool sin_cos_parts(double x, bool want_cos, double& out) {
    const double ax = abs_of(x);
    const double shifted = ax * kTrigInvStep + kShifter;
    const double nd = shifted - kShifter;
    const uint32_t n = low_word(shifted);
    const double u = ax - nd * kTrigStep1;
    const double v = nd * kTrigStep2;
    double rh = u - v;
    const double bv = rh - u;
    double rl = ((u - (rh - bv)) - (v + bv)) - nd * kTrigStep3;
    if (abs_of(rh) < 0x1p-28) return false;  // keeps |rl| below |rh| for the renormalisation
    const double sum = rh + rl;
    rl -= sum - rh;
    rh = sum;
    const uint32_t quadrant = (n >> 7) & 3u;
    const TrigEntry& t = kTrig[n & 127u];
    const bool cosine = ((quadrant + (want_cos ? 1u : 0u)) & 1u) != 0;
    const double a = cosine ? t.cos_hi : t.sin_hi;
    const double alo = cosine ? t.cos_lo : t.sin_lo;
    const double b = cosine ? -t.sin_hi : t.cos_hi;
    const double blo = cosine ? -t.sin_lo : t.cos_lo;
    const double b26 = cosine ? -t.sin26 : t.cos26;
    const double r2 = rh * rh;
    const double q = r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0)))) - rh * rl;
    const double p = (rh * r2) * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0)));
    double r1, rs;
    split(rh, r1, rs);
    const double b2 = b - b26;
    const double head = b26 * r1;
    const double hi = a + head;
    const double err = head - (hi - a);
    const double cross = (b26 * rs + b2 * r1) + b2 * rs;
    const double lo = err + (a * q + (cross + (b * (p + rl) + (alo * q + (alo + blo * (rh + p))))));
    double m;
    if (!settles(hi, lo, abs_of(hi) * kTrigRadius + kTrigReduction, m)) return false;
    const bool negative = want_cos ? (quadrant == 1 || quadrant == 2) : ((quadrant >= 2) != (x < 0.0));
    out = negative ? -m : m;
    return true;
}

inline bool trig_range(double x) {
    const double ax = abs_of(x);
    return ax >= 0x1p-27 && ax <= 0x1p20;  // also false for NaN
}

}  // namespace

namespace detail {

bool fast_sin(double x, double& out) {
    return trig_range(x) && sin_cos_parts(x, false, out);
}

bool fast_cos(double x, double& out) {
    return trig_range(x) && sin_cos_parts(x, true, out);
}

bool fast_exp(double x, double& out) {
    return abs_of(x) <= 708.0 && exp_parts(x, 0.0, 0.0, out);
}

bool fast_log(double x, double& out) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    if (!positive_normal(bits)) return false;
    double hi, lo;
    log_parts(bits, hi, lo);
    return settles(hi, lo, abs_of(hi) * kLogRadius, out);
}

// x^y = exp(y log x) for positive normal x and |y| <= 2^64: log x = lh + ll within 2^-66.3 of it
// (above), |ll| <= 2^-14.5 |lh|. z = y lh by Dekker's exact product (lh is ready before ll, so the
// product overlaps the end of the logarithm) plus y ll, whose rounding and that of the sum are each
// under 2^-67.5 |z|; an exact fast two-sum then renormalises it for the exponential. z is within
// 2^-65.4 |z|, which the exponential turns into a relative error of the same size: its radius grows
// by 2^-64 |z|.
bool fast_pow(double x, double y, double& out) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    if (!positive_normal(bits) || !(abs_of(y) <= 0x1p64)) return false;
    if (y == 1.0 / 3.0) return third_power(bits, out);
    double lh, ll;
    log_parts(bits, lh, ll);
    double yh, yl, h1, h2;
    split(y, yh, yl);
    split(lh, h1, h2);
    const double z0 = y * lh;
    const double z1 = (((yh * h1 - z0) + yh * h2 + yl * h1) + yl * h2) + y * ll;
    const double zh = z0 + z1;  // renormalised: the exponential takes a small zl only
    const double zl = z1 - (zh - z0);
    if (!(abs_of(zh) <= 708.0)) return false;
    return exp_parts(zh, zl, abs_of(zh) * 0x1.01p-64, out);
}

}  // namespace detail

double sin(double x) {
    double r;
    return detail::fast_sin(x, r) ? r : detail::sin_reference(x);
}

double cos(double x) {
    double r;
    return detail::fast_cos(x, r) ? r : detail::cos_reference(x);
}

double exp(double x) {
    double r;
    return detail::fast_exp(x, r) ? r : detail::exp_reference(x);
}

double log(double x) {
    double r;
    return detail::fast_log(x, r) ? r : detail::log_reference(x);
}

double pow(double x, double y) {
    double r;
    return detail::fast_pow(x, y, r) ? r : detail::pow_reference(x, y);
}

}  // namespace vel::dmath
