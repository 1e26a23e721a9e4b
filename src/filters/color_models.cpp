// Colour-model conversions. Each formula is evaluated as written, in double
// precision, with the fractions 1/255 and 1/60 applied as multiplications so
// that every caller (mask hue range, adjustments, scripts) gets the same bits.
#include "filters/color_models.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/arith.h"
#include "platform/math/det_math.h"

namespace vel {

namespace {

constexpr double kInv255 = 1.0 / 255.0;

// The integer a conversion stores as a byte: its low 8 bits, as a C cast of
// the truncated value would keep them.
inline uint8_t low_byte(double v) {
    return static_cast<uint8_t>(trunc_i32(v));
}

inline uint8_t clamped_byte(double v) {
    const int32_t i = trunc_i32(v);
    return static_cast<uint8_t>(std::clamp(i, 0, 255));
}

}  // namespace

void RgbToHsv(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v) {
    const double R = r * kInv255, G = g * kInv255, B = b * kInv255;
    const double mx = std::max(R, std::max(G, B));
    const double mn = std::min(R, std::min(G, B));
    const double d = mx - mn;
    v = mx;
    if (d == 0.0) {
        h = -1.0;
        s = 0.0;
        return;
    }
    s = d / mx;
    // Red is tested first, so a tie between red and another channel counts as red.
    if (R == mx)
        h = (G - B) / d;
    else if (G == mx)
        h = 2.0 + (B - R) / d;
    else
        h = 4.0 + (R - G) / d;
    h = h * 60.0;
    if (h < 0.0) h += 360.0;
}

void HsvToRgb(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b) {
    if (s == 0.0) {
        r = g = b = low_byte(v * 255.0);
        return;
    }
    if (h == 360.0) h = 0.0;
    const double h6 = h * (1.0 / 60.0);
    const double fl = std::floor(h6);
    const double f = h6 - fl;
    const double p = (1.0 - s) * v;
    const double q = (1.0 - s * f) * v;
    const double u = (1.0 - s * (1.0 - f)) * v;
    double cr, cg, cb;
    // Callers keep the hue within 0..360; a sector outside 0..5 falls to the last.
    switch (static_cast<int32_t>(fl)) {
        case 0:
            cr = v, cg = u, cb = p;
            break;
        case 1:
            cr = q, cg = v, cb = p;
            break;
        case 2:
            cr = p, cg = v, cb = u;
            break;
        case 3:
            cr = p, cg = q, cb = v;
            break;
        case 4:
            cr = u, cg = p, cb = v;
            break;
        default:
            cr = v, cg = p, cb = q;
            break;
    }
    r = low_byte(255.0 * cr);
    g = low_byte(255.0 * cg);
    b = low_byte(255.0 * cb);
}

void RgbToHsl(int32_t r, int32_t g, int32_t b, double& h, double& s, double& l) {
    const double R = r * kInv255, G = g * kInv255, B = b * kInv255;
    const double mx = std::max(R, std::max(G, B));
    const double mn = std::min(R, std::min(G, B));
    const double d = mx - mn;
    l = (mx + mn) / 2.0;
    if (d == 0.0) {
        h = 0.0;
        s = 0.0;
        return;
    }
    s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    const double dR = ((mx - R) / 6.0 + d / 2.0) / d;
    const double dG = ((mx - G) / 6.0 + d / 2.0) / d;
    const double dB = ((mx - B) / 6.0 + d / 2.0) / d;
    if (R == mx)
        h = dB - dG;
    else if (G == mx)
        h = 1.0 / 3.0 + dR - dB;
    else
        h = 2.0 / 3.0 + dG - dR;
    if (h < 0.0) h += 1.0;
    if (h > 1.0) h -= 1.0;
    h = h * 360.0;
}

namespace {

double hsl_hue_channel(double m1, double m2, double x) {
    if (x > 360.0)
        x -= 360.0;
    else if (x < 0.0)
        x += 360.0;
    if (x < 60.0) return 255.0 * (m1 + (m2 - m1) * x / 60.0);
    if (x < 180.0) return 255.0 * m2;
    if (x < 240.0) return 255.0 * (m1 + (m2 - m1) * (240.0 - x) / 60.0);
    return 255.0 * m1;
}

}  // namespace

void HslToRgb(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b) {
    if (s == 0.0) {
        r = g = b = low_byte(l * 255.0);
        return;
    }
    const double m2 = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    r = low_byte(hsl_hue_channel(m1, m2, h + 120.0));
    g = low_byte(hsl_hue_channel(m1, m2, h));
    b = low_byte(hsl_hue_channel(m1, m2, h - 120.0));
}

namespace {

double linearise(double c) {
    c = c > 0.04045 ? dmath::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
    return c * 100.0;
}

double lab_f(double q) {
    return q > 0.008856 ? dmath::pow(q, 1.0 / 3.0) : 7.787 * q + 16.0 / 116.0;
}

double lab_g(double q) {
    const double q3 = q * q * q;
    return q3 > 0.008856 ? q3 : (q - 16.0 / 116.0) / 7.787;
}

double gamma_encode(double c) {
    return c > 0.0031308 ? 1.055 * dmath::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
}

// The byte XyzToRgb stores for a linear channel value, as written.
uint8_t encoded_byte_direct(double c) {
    return clamped_byte(gamma_encode(c) * 255.0);
}

// The same byte by table. Every step of the formula is monotone (pow rounds
// correctly, the rest are single roundings and a truncation), and the branch
// switches well inside byte 10; the byte is 0 for every c <= 0 and 255 at
// kEncodeHigh. So up to kEncodeHigh it is the number of thresholds at or
// below c, the threshold of k being the least double whose byte is k or
// more, found once by bisection over the positive doubles in order (and 0 at
// once for c <= 0). Above
// (and for NaN) the formula runs as written: past 2^31 / 255 the truncation
// no longer clamps monotonically.
constexpr double kEncodeHigh = 1024.0;

// Doubles that share their top 18 bits (sign, exponent, 6 fraction bits) form
// a bucket; the byte at each bucket's start gives the search its first guess,
// a step or two below the answer.
constexpr int32_t kBucketShift = 46;
constexpr std::size_t kBuckets = (std::bit_cast<uint64_t>(kEncodeHigh) >> kBucketShift) + 1;

struct EncodeThresholds {
    double t[257];  // t[256] = infinity ends the search
    uint8_t start[kBuckets];
    EncodeThresholds() {
        t[0] = 0.0;
        t[256] = std::numeric_limits<double>::infinity();
        uint64_t lo = 0;  // the bits of +0, whose byte is 0
        for (int32_t k = 1; k < 256; ++k) {
            uint64_t hi = std::bit_cast<uint64_t>(kEncodeHigh);
            while (hi - lo > 1) {
                const uint64_t mid = lo + (hi - lo) / 2;
                if (encoded_byte_direct(std::bit_cast<double>(mid)) >= k)
                    hi = mid;
                else
                    lo = mid;
            }
            t[k] = std::bit_cast<double>(hi);
        }
        uint32_t k = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const double first = std::bit_cast<double>(static_cast<uint64_t>(b) << kBucketShift);
            while (k < 255 && t[k + 1] <= first) ++k;
            start[b] = static_cast<uint8_t>(k);
        }
    }
};

uint8_t encoded_byte(double c) {
    if (c <= 0.0) return 0;
    if (!(c <= kEncodeHigh)) return encoded_byte_direct(c);
    static const EncodeThresholds table;
    uint32_t i = table.start[std::bit_cast<uint64_t>(c) >> kBucketShift];
    while (table.t[i + 1] <= c) ++i;
    return static_cast<uint8_t>(i);
}

inline double not_negative(double v) {
    return v < 0.0 ? 0.0 : v;
}

// linearise(c * (1/255)) for every byte: the same values, computed once, for
// the per-pixel callers.
struct LinearTable {
    double v[256];
    LinearTable() {
        for (int32_t i = 0; i < 256; ++i) v[i] = linearise(i * kInv255);
    }
};

double linear_channel(int32_t c) {
    static const LinearTable table;
    return (c >= 0 && c < 256) ? table.v[c] : linearise(c * kInv255);
}

}  // namespace

void RgbToXyz(int32_t r, int32_t g, int32_t b, double& x, double& y, double& z) {
    const double R = linear_channel(r);
    const double G = linear_channel(g);
    const double B = linear_channel(b);
    x = not_negative(0.4124 * R + 0.3576 * G + 0.1805 * B);
    y = not_negative(0.2126 * R + 0.7152 * G + 0.0722 * B);
    z = not_negative(0.0193 * R + 0.1192 * G + 0.9505 * B);
}

void XyzToLab(double x, double y, double z, double& l, double& a, double& bb) {
    const double fx = lab_f(x / 95.047);
    const double fy = lab_f(y / 100.0);
    const double fz = lab_f(z / 108.883);
    l = 116.0 * fy - 16.0;
    a = 500.0 * (fx - fy);
    bb = 200.0 * (fy - fz);
}

void LabToXyz(double l, double a, double bb, double& x, double& y, double& z) {
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - bb / 200.0;
    x = not_negative(95.047 * lab_g(fx));
    y = not_negative(100.0 * lab_g(fy));
    z = not_negative(108.883 * lab_g(fz));
}

void XyzToRgb(double x, double y, double z, uint8_t& r, uint8_t& g, uint8_t& b) {
    x = x / 100.0;
    y = y / 100.0;
    z = z / 100.0;
    const double R = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double G = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double B = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    r = encoded_byte(R);
    g = encoded_byte(G);
    b = encoded_byte(B);
}

void LabToRgb(double l, double a, double bb, uint8_t& r, uint8_t& g, uint8_t& b) {
    double x, y, z;
    LabToXyz(l, a, bb, x, y, z);
    XyzToRgb(x, y, z, r, g, b);
}

void RgbToCmyk(double c1, double m1, double y1, double& c, double& m, double& y, double& k) {
    k = std::min(1.0, std::min(c1, std::min(m1, y1)));
    if (k != 1.0) {
        c = (c1 - k) / (1.0 - k);
        m = (m1 - k) / (1.0 - k);
        y = (y1 - k) / (1.0 - k);
    } else {
        c = m = y = 0.0;
    }
}

void CmykToRgb(double c, double m, double y, double k, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = low_byte((1.0 - (k + (1.0 - k) * c)) * 255.0);
    g = low_byte((1.0 - (k + (1.0 - k) * m)) * 255.0);
    b = low_byte((1.0 - (k + (1.0 - k) * y)) * 255.0);
}

}  // namespace vel
