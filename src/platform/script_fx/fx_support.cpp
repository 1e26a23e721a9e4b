/*
 * Numeric and pixel helpers for the script effects: a repeatable noise hash, table sine and polar
 * angle, bilinear sampling, blend formulas and the mask that draws marks. A mark goes through
 * MarkMask in a fixed order: begin() clips a box and clears the mask, capsule(), disc() or add()
 * raise coverage in it, and paint() sends each covered pixel through blend_channel() and
 * composites it. The mask keeps its buffer between marks, so one object can serve many of them.
 */
#include "platform/script_fx/fx_support.h"

#include <cmath>
#include <cstring>

#include "platform/math/det_math.h"
#include "platform/heap.h"

namespace vel::script_fx {
namespace {

constexpr int32_t kSineSteps = 4096;

struct SineTable {
    // The extra entry lets sin_turns() read v[i + 1] even when i is the last step, 4095.
    double v[kSineSteps + 1];
    SineTable() {
        for (int32_t i = 0; i <= kSineSteps; ++i) v[i] = dmath::sin(i * (6.283185307179586 / kSineSteps));
        // Overwrites entries 0, 1024, 2048, 3072 and 4096 with exact values, since computed sines
        // of rounded multiples of pi can miss them by a tiny amount.
        for (int32_t q = 0; q <= 4; ++q) v[q * (kSineSteps / 4)] = (q == 1) ? 1.0 : (q == 3 ? -1.0 : 0.0);
    }
};

const SineTable& sine_table() {
    // Built on the first call and shared afterwards; the language makes this initialisation happen
    // once even with several threads.
    static const SineTable table;
    return table;
}

// Product of two 0..255 values scaled back to 0..255 and rounded to nearest: 128 * 128 = 16384,
// plus 127, over 255 gives 64.
int32_t mul255(int32_t a, int32_t b) {
    return (a * b + 127) / 255;
}

}  // namespace

uint32_t lattice_hash(uint32_t seed, int32_t x, int32_t y) {
    uint32_t h =
        seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    // Shifts with xor and multiplications by odd numbers are reversible on 32 bits, so this mixing
    // spreads the bits without merging different values of h.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double sin_turns(double turns) {
    // Written as a negated test so that NaN also returns 0.
    if (!(turns > -1e9 && turns < 1e9)) return 0;
    const double f = turns - std::floor(turns);
    const double pos = f * kSineSteps;
    int32_t i = static_cast<int32_t>(pos);
    // A tiny negative input such as -1e-20 makes f round up to exactly 1, giving pos 4096.
    // Stepping back to 4095 leaves frac at 1, which lands on the last entry.
    if (i >= kSineSteps) i = kSineSteps - 1;
    const double frac = pos - i;
    const SineTable& t = sine_table();
    return t.v[i] + (t.v[i + 1] - t.v[i]) * frac;
}

double atan2_turns(double y, double x) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ax == 0 && ay == 0) return 0;
    const bool swap = ay > ax;
    // Dividing the smaller magnitude by the larger keeps z in 0..1, the range the polynomial is
    // used on. The folds below undo this in order: diagonal, left half, lower half. For y = 1, x =
    // -1, z is 1, a is about 0.785, then 2.356, which is 0.375 turns.
    const double z = swap ? ax / ay : ay / ax;
    const double z2 = z * z;
    double a =
        z *
        (0.99997726 +
         z2 * (-0.33262347 + z2 * (0.19354346 + z2 * (-0.11643287 + z2 * (0.05265332 + z2 * -0.01172120)))));
    if (swap) a = 1.5707963267948966 - a;
    if (x < 0) a = 3.141592653589793 - a;
    if (y < 0) a = -a;
    return a * (1.0 / 6.283185307179586);
}

void sample_bilinear(const uint8_t* src, int32_t w, int32_t h, double x, double y, bool wrap, uint8_t* out) {
    // Limits the coordinates so that the conversion to int32_t in floor_to_int() stays in range.
    x = clampd(x, -1e6, 1e6);
    y = clampd(y, -1e6, 1e6);
    const int32_t fx = floor_to_int(x), fy = floor_to_int(y);
    // The weights come from the floor before wrapping or clamping. With w = 10 and x = -0.25, fx
    // is -1 and ax is 0.75, so wrapping mixes a quarter of column 9 with three quarters of column
    // 0.
    const double ax = x - fx, ay = y - fy;
    int32_t x0 = fx, x1 = fx + 1, y0 = fy, y1 = fy + 1;
    if (wrap) {
        x0 = wrap_index(x0, w), x1 = wrap_index(x1, w), y0 = wrap_index(y0, h), y1 = wrap_index(y1, h);
    } else {
        x0 = clampi(x0, 0, w - 1), x1 = clampi(x1, 0, w - 1), y0 = clampi(y0, 0, h - 1),
        y1 = clampi(y1, 0, h - 1);
    }
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    const uint8_t* p00 = src + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0) * 4;
    const uint8_t* p10 = src + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x1) * 4;
    const uint8_t* p01 = src + static_cast<std::size_t>(y1) * stride + static_cast<std::size_t>(x0) * 4;
    const uint8_t* p11 = src + static_cast<std::size_t>(y1) * stride + static_cast<std::size_t>(x1) * 4;
    for (int32_t c = 0; c < 4; ++c) {
        const double top = p00[c] + (p10[c] - p00[c]) * ax;
        const double bottom = p01[c] + (p11[c] - p01[c]) * ax;
        out[c] = to_byte(top + (bottom - top) * ay);
    }
}

bool copy_source(const FxImage& image, imaging::Raster& copy) {
    if (!copy.allocate(image.w, image.h, 4)) return false;
    // FxImage rows are packed at w * 4 bytes, so a single copy takes the whole picture.
    std::memcpy(copy.pixels, image.px, image.bytes());
    return true;
}

uint8_t blend_channel(int32_t mode, uint8_t base, uint8_t mark) {
    const int32_t b = base, m = mark;
    switch (mode) {
        case 0:
            return static_cast<uint8_t>(mul255(b, m));
        case 1:
            return static_cast<uint8_t>(255 - mul255(255 - b, 255 - m));
        case 2:
            return static_cast<uint8_t>(b + m > 255 ? 255 : b + m);
        case 3:
            return static_cast<uint8_t>(b - m < 0 ? 0 : b - m);
        case 4:
            return static_cast<uint8_t>(b > m ? b - m : m - b);
        case 5:
            return static_cast<uint8_t>(b < m ? b : m);
        case 6:
            return static_cast<uint8_t>(b > m ? b : m);
        case 7:
            // Overlay picks its branch by the base and case 8 by the mark; otherwise the two
            // formulas mirror each other. Base 64 with mark 200 gives mul255(128, 200) = 100.
            return static_cast<uint8_t>(b < 128 ? mul255(2 * b, m) : 255 - mul255(2 * (255 - b), 255 - m));
        case 8:
            return static_cast<uint8_t>(m < 128 ? mul255(2 * m, b) : 255 - mul255(2 * (255 - m), 255 - b));
        case 9:
            // A mid mark leaves the base nearly alone, a dark one lowers it and a light one raises
            // it: base 100 becomes 39, 100 and 160 for marks 0, 128 and 255.
            return static_cast<uint8_t>(clampi((((255 - 2 * m) * b * b) / 255 + 2 * m * b) / 255, 0, 255));
        case 10:
            // Handled first because the next line divides by m. Case 11 does the same for 255 - m.
            if (m == 0) return b == 255 ? 255 : 0;
            return static_cast<uint8_t>(255 - clampi((255 - b) * 255 / m, 0, 255));
        case 11:
            if (m == 255) return b == 0 ? 0 : 255;
            return static_cast<uint8_t>(clampi(b * 255 / (255 - m), 0, 255));
        default:
            return mark;
    }
}

MarkPaint mark_paint(const int32_t* v, int32_t mode_index, int32_t red_index, double opacity) {
    MarkPaint p;
    p.mode = v[mode_index];
    // Values arrive as red, green, blue and are stored reversed to match the pixel order.
    for (int32_t i = 0; i < 3; ++i) p.bgr[2 - i] = static_cast<uint8_t>(clampi(v[red_index + i], 0, 255));
    p.opacity = clampd(opacity, 0, 1);
    return p;
}

void paint_pixel_color(uint8_t* px, const uint8_t* bgr, int32_t mode, double alpha) {
    if (alpha <= 0) return;
    const double da = px[3] / 255.0;
    // Above zero here because alpha is, so the division below is defined.
    const double out_a = alpha + da * (1 - alpha);
    for (int32_t c = 0; c < 3; ++c) {
        // The blend counts only as far as the pixel is opaque. On a clear pixel da is 0, so the
        // mark's own colour is used unblended.
        const double blended = da * blend_channel(mode, px[c], bgr[c]) + (1 - da) * bgr[c];
        px[c] = to_byte((alpha * blended + (1 - alpha) * da * px[c]) / out_a);
    }
    px[3] = to_byte(out_a * 255);
}

void paint_pixel(uint8_t* px, const MarkPaint& paint, double coverage) {
    paint_pixel_color(px, paint.bgr, paint.mode, coverage * paint.opacity);
}

MarkMask::~MarkMask() {
    if (cov) heap_free(cov);
}

bool MarkMask::begin(const FxImage& image, double bx0, double by0, double bx1, double by1) {
    x0 = clampi(floor_to_int(clampd(bx0, -1e8, 1e8)), 0, image.w - 1);
    y0 = clampi(floor_to_int(clampd(by0, -1e8, 1e8)), 0, image.h - 1);
    x1 = clampi(floor_to_int(clampd(bx1, -1e8, 1e8)) + 1, 0, image.w - 1);
    y1 = clampi(floor_to_int(clampd(by1, -1e8, 1e8)) + 1, 0, image.h - 1);
    // Clamping alone would move a box lying off the picture onto its border pixels. Setting x1
    // below x0 marks the mask empty, which makes add(), the shape loops and paint() do nothing.
    if (bx1 < 0 || by1 < 0 || bx0 > image.w || by0 > image.h) {
        x1 = x0 - 1;
        return false;
    }
    w = x1 - x0 + 1;
    const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(y1 - y0 + 1);
    if (need > capacity) {
        if (cov) heap_free(cov);
        cov = static_cast<uint8_t*>(heap_alloc(need));
        // Capacity follows the buffer, so after a refused allocation it is 0 and the next begin()
        // tries again.
        capacity = cov ? need : 0;
        if (!cov) {
            x1 = x0 - 1;
            return false;
        }
    }
    // A reused buffer still holds the previous mark's coverage.
    std::memset(cov, 0, need);
    return true;
}

void MarkMask::add(int32_t x, int32_t y, double coverage) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return;
    uint8_t& c = cov[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x - x0)];
    const uint8_t v = to_byte(coverage * 255);
    // Keeping the maximum rather than a sum stops overlapping pieces from building up.
    if (v > c) c = v;
}

void MarkMask::capsule(double ax, double ay, double bx, double by, double width, bool smooth) {
    const double half = (width < 1 ? 1 : width) * 0.5;
    // The low limits may reach x1 + 1 and the high ones x0 - 1, so a shape outside the mask gives
    // empty loops instead of touching its border.
    const int32_t lx = clampi(floor_to_int(clampd((ax < bx ? ax : bx) - half - 1, -1e8, 1e8)), x0, x1 + 1);
    const int32_t hx = clampi(floor_to_int(clampd((ax > bx ? ax : bx) + half + 1, -1e8, 1e8)), x0 - 1, x1);
    const int32_t ly = clampi(floor_to_int(clampd((ay < by ? ay : by) - half - 1, -1e8, 1e8)), y0, y1 + 1);
    const int32_t hy = clampi(floor_to_int(clampd((ay > by ? ay : by) + half + 1, -1e8, 1e8)), y0 - 1, y1);
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    for (int32_t y = ly; y <= hy; ++y) {
        const double py = y + 0.5 - ay;
        for (int32_t x = lx; x <= hx; ++x) {
            const double px = x + 0.5 - ax;
            // A segment of zero length keeps t at 0 and draws a round dot at the first point.
            double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
            t = clampd(t, 0, 1);
            const double ex = px - t * dx, ey = py - t * dy;
            const double c = band_coverage(std::sqrt(ex * ex + ey * ey), half, smooth);
            if (c > 0) add(x, y, c);
        }
    }
}

void MarkMask::disc(double cx, double cy, double radius, double soft) {
    const double r = radius < 0.5 ? 0.5 : radius;
    const double edge = soft * r < 1 ? 1 : soft * r;
    const int32_t lx = clampi(floor_to_int(clampd(cx - r - 1, -1e8, 1e8)), x0, x1 + 1);
    const int32_t hx = clampi(floor_to_int(clampd(cx + r + 1, -1e8, 1e8)), x0 - 1, x1);
    const int32_t ly = clampi(floor_to_int(clampd(cy - r - 1, -1e8, 1e8)), y0, y1 + 1);
    const int32_t hy = clampi(floor_to_int(clampd(cy + r + 1, -1e8, 1e8)), y0 - 1, y1);
    for (int32_t y = ly; y <= hy; ++y) {
        const double ey = y + 0.5 - cy;
        for (int32_t x = lx; x <= hx; ++x) {
            const double ex = x + 0.5 - cx;
            // With a one-pixel edge the added 0.5 centres the ramp on the radius. Wider edges fade
            // inward: r = 10 and soft = 0.5 give an edge of 5, so coverage is 0.5 at distance 7.5
            // and 0 at 10.
            const double c = clampd((r - std::sqrt(ex * ex + ey * ey)) / edge + (edge == 1 ? 0.5 : 0), 0, 1);
            if (c > 0) add(x, y, c);
        }
    }
}

void MarkMask::paint(FxImage& image, const MarkPaint& p) const {
    if (x1 < x0) return;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t* row = cov + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w);
        uint8_t* px = image.at(x0, y);
        for (int32_t x = 0; x < w; ++x, px += 4)
            if (row[x]) paint_pixel(px, p, row[x] * (1.0 / 255));
    }
}

}  // namespace vel::script_fx
