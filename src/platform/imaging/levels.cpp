// Point adjustments: tables of 256 values where a colour maps on its own,
// histograms of the whole picture where the mapping depends on it.
#include "platform/imaging/levels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

// Used to turn the contrast setting and the tint's degrees into radians.
constexpr double kPi = 3.14159265358979323846;

// The bpp and stride arguments trade places between this signature and valid_raster's; both are
// int32_t, so a mix-up would compile silently.
bool valid(const uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride) {
    return (bpp == 3 || bpp == 4) && detail::valid_raster(px, w, h, stride, bpp);
}

// Rounds to nearest. The negated test also sends NaN to 0, and 255 is cut off before the cast
// because converting an out-of-range double to uint8_t is undefined: 127.5 gives 128, 300.0 gives
// 255.
uint8_t clamp_round(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v + 0.5);
}

int32_t clamp255(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Calls f(p) with a pointer to every pixel.
template <class F>
void each_pixel(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, F f) {
    // Rows are found from the stride, so padding is skipped. The functions passed in touch p[0] to
    // p[2] at most, which leaves a fourth byte, alpha, as it was.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = px + detail::offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += bpp) f(p);
    }
}

// The same table on R, G and B.
void apply_table(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, const uint8_t* table) {
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
}

// Counts of the pixels' luma.
void luma_histogram(const uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint64_t* hist) {
    std::fill(hist, hist + 256, uint64_t{0});
    // each_pixel wants a writable pointer, though the lambda just reads through it. White gives
    // (65280 + 128) >> 8 = 255, so the index stays inside the 256 counts.
    each_pixel(const_cast<uint8_t*>(px), w, h, bpp, stride,
               [&](uint8_t* p) { ++hist[luma8(p[0], p[1], p[2])]; });
}

// The darkest and lightest level left after clipping lo_percent and
// hi_percent of `total` counts from either end.
void clipped_range(const uint64_t* hist, uint64_t total, double lo_percent, double hi_percent, int32_t& low,
                   int32_t& high) {
    // The cuts are pixel counts. A level is dropped while the running count including it stays
    // within the cut: with 1000 pixels, 1 percent and counts 6, 3, 5 from level 0, the sums 6 and
    // 9 fit in 10 but 14 does not, so low is 2. The two scans are independent, so large
    // percentages can leave low above high, which callers must check.
    const double lo_cut = std::clamp(lo_percent, 0.0, 100.0) * 0.01 * static_cast<double>(total);
    const double hi_cut = std::clamp(hi_percent, 0.0, 100.0) * 0.01 * static_cast<double>(total);
    uint64_t run = 0;
    low = 0;
    while (low < 255 && static_cast<double>(run + hist[low]) <= lo_cut) run += hist[low++];
    while (low < 255 && hist[low] == 0) ++low;
    run = 0;
    high = 255;
    while (high > 0 && static_cast<double>(run + hist[high]) <= hi_cut) run += hist[high--];
    while (high > 0 && hist[high] == 0) --high;
}

// Equalisation table from a histogram: level v maps to lo + (hi - lo) times
// the share of pixels at or below v beyond the darkest level.
void equalize_table(const uint64_t* hist, uint64_t total, int32_t lo, int32_t hi, int32_t* table) {
    // The darkest occupied level's count is taken off the running sum, so that level lands exactly
    // on lo.
    uint64_t first = 0;
    for (int32_t v = 0; v < 256; ++v)
        if (hist[v]) {
            first = hist[v];
            break;
        }
    uint64_t run = 0;
    // A picture of one level has total == first; a span of 1 then avoids dividing by zero and the
    // level maps to lo. A hi at or below lo gives range 0, which fills the table with lo.
    const uint64_t span = total > first ? total - first : 1;
    const uint64_t range = hi > lo ? static_cast<uint64_t>(hi - lo) : 0;
    for (int32_t v = 0; v < 256; ++v) {
        // Adding span / 2 rounds to nearest. With pixels at levels 10, 10, 20 and 30 and a range
        // of 0..255, first and span are both 2: level 20 gets (255 + 1) / 2 = 128 and level 30
        // gets 255.
        run += hist[v];
        const uint64_t above = run > first ? run - first : 0;
        table[v] = lo + static_cast<int32_t>((range * above + span / 2) / span);
    }
}

void rgb_to_hsl(double r, double g, double b, double& hh, double& s, double& l) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2.0;
    if (mx == mn) {
        hh = s = 0.0;
        return;
    }
    const double d = mx - mn;
    // mx and mn differ here, so neither divisor can be zero.
    s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    // The largest channel picks the part of the colour circle. Adding 6 when g < b keeps the hue
    // from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5, and 5.5 / 6 = 0.917 of a turn.
    if (mx == r)
        hh = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (mx == g)
        hh = (b - r) / d + 2.0;
    else
        hh = (r - g) / d + 4.0;
    hh /= 6.0;
}

double hue_part(double p, double q, double t) {
    // A hue in 0..1 moved by a third of a turn leaves the range by less than one turn, so a single
    // wrap is enough.
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

void hsl_to_rgb(double hh, double s, double l, double& r, double& g, double& b) {
    if (s == 0.0) {
        r = g = b = l;
        return;
    }
    // q is the highest and p the lowest channel value, and they average l. Pure red (hue 0, s 1, l
    // 0.5) gives q = 1 and p = 0.
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    r = hue_part(p, q, hh + 1.0 / 3.0);
    g = hue_part(p, q, hh);
    b = hue_part(p, q, hh - 1.0 / 3.0);
}

}  // namespace

bool adjust_brightness_contrast(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                                double brightness, double contrast, int32_t) {
    if (!valid(px, w, h, bpp, stride) || !std::isfinite(brightness) || !std::isfinite(contrast)) return false;
    // Contrast 1 would put the angle at 90 degrees, where the tangent has no bound; 0.999 holds
    // the gain near 1273. At -1 the gain is 0 and the picture turns flat.
    const double c = std::clamp(contrast, -1.0, 0.999);
    const double angle = (c + 1.0) * kPi / 4.0;
    const double gain = dmath::sin(angle) / dmath::cos(angle);
    const double lift = 255.0 * std::clamp(brightness, -1.0, 1.0);
    uint8_t table[256];
    // Contrast 0.5 gives a gain of about 2.414: level 100 goes to -66.4 + 127.5 = 61, while 200
    // overshoots to 302.5 and is held at 255.
    for (int32_t v = 0; v < 256; ++v) table[v] = clamp_round((v - 127.5) * gain + 127.5 + lift);
    apply_table(px, w, h, bpp, stride, table);
    return true;
}

bool brightness_histogram_equalize(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t lo,
                                   int32_t hi) {
    if (!valid(px, w, h, bpp, stride)) return false;
    lo = clamp255(lo);
    hi = clamp255(hi);
    uint64_t hist[256];
    luma_histogram(px, w, h, bpp, stride, hist);
    int32_t table[256];
    equalize_table(hist, static_cast<uint64_t>(w) * static_cast<uint64_t>(h), lo, hi, table);
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        // A grey's luma equals its level, so it lands exactly on table[y]. Luma 60 mapped to 90
        // adds 30 to the three colours, and a channel at 240 stops at 255.
        const int32_t y = static_cast<int32_t>(luma8(p[0], p[1], p[2]));
        const int32_t shift = table[y] - y;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(clamp255(p[k] + shift));
    });
    return true;
}

bool brightness_histogram_stretch(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                                  double lo_percent, double hi_percent) {
    if (!valid(px, w, h, bpp, stride) || !std::isfinite(lo_percent) || !std::isfinite(hi_percent))
        return false;
    uint64_t hist[256];
    luma_histogram(px, w, h, bpp, stride, hist);
    int32_t low = 0, high = 255;
    clipped_range(hist, static_cast<uint64_t>(w) * static_cast<uint64_t>(h), lo_percent, hi_percent, low,
                  high);
    // A single occupied level, or clips that cross, leaves nothing to stretch. That counts as
    // success with the picture unchanged, and it keeps the divisor below above zero.
    if (high <= low) return true;
    uint8_t table[256];
    // The ends come from luma but the table acts on channels, so a channel outside low..high
    // saturates even where its pixel's luma is inside. With low 20 and high 220, level 120 becomes
    // 127.5, stored as 128.
    for (int32_t v = 0; v < 256; ++v) table[v] = clamp_round((v - low) * 255.0 / (high - low));
    apply_table(px, w, h, bpp, stride, table);
    return true;
}

bool brightness_histogram_stretch_hsl(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                                      double lo_percent, double hi_percent, int32_t) {
    if (!valid(px, w, h, bpp, stride) || !std::isfinite(lo_percent) || !std::isfinite(hi_percent))
        return false;
    uint64_t hist[256] = {};
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        // Half levels round up; white gives 511 / 2 = 255, so the index stays in range.
        ++hist[(std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]}) + 1) / 2];
    });
    int32_t low = 0, high = 255;
    clipped_range(hist, static_cast<uint64_t>(w) * static_cast<uint64_t>(h), lo_percent, hi_percent, low,
                  high);
    if (high <= low) return true;
    const double lo_l = low / 255.0, span = (high - low) / 255.0;
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        double hh, s, l, r, g, b;
        rgb_to_hsl(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, hh, s, l);
        // Clipped pixels fall outside 0..1 here, as does a half level rounded up into the bin at
        // low; the clamp sends them to black or white.
        l = std::clamp((l - lo_l) / span, 0.0, 1.0);
        hsl_to_rgb(hh, s, l, r, g, b);
        p[0] = clamp_round(r * 255.0);
        p[1] = clamp_round(g * 255.0);
        p[2] = clamp_round(b * 255.0);
    });
    return true;
}

bool adjust_gamma(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, double gamma, int32_t) {
    if (!valid(px, w, h, bpp, stride) || !std::isfinite(gamma)) return false;
    // Zero and negative gammas are lifted too, which keeps the exponent at 100 or less.
    const double g = std::max(gamma, 0.01);
    uint8_t table[256];
    // Gamma 1 bypasses pow so that the table is an exact identity. Gamma 2 takes level 64 to 255 *
    // sqrt(64 / 255) = 127.7, stored as 128.
    for (int32_t v = 0; v < 256; ++v)
        table[v] = g == 1.0 ? static_cast<uint8_t>(v) : clamp_round(255.0 * dmath::pow(v / 255.0, 1.0 / g));
    apply_table(px, w, h, bpp, stride, table);
    return true;
}

bool histogram_equalize(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t lo,
                        int32_t hi, int32_t channel_mask) {
    if (!valid(px, w, h, bpp, stride)) return false;
    lo = clamp255(lo);
    hi = clamp255(hi);
    const uint64_t total = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    for (int32_t c = 0; c < 3; ++c) {
        if (!(channel_mask & (1 << c))) continue;
        uint64_t hist[256] = {};
        each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) { ++hist[p[c]]; });
        int32_t table[256];
        // Channels are equalised apart, each from its own counts, so unlike the luma version this
        // can shift hues and tint greys.
        equalize_table(hist, total, lo, hi, table);
        each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) { p[c] = static_cast<uint8_t>(table[p[c]]); });
    }
    return true;
}

bool adjust_color_balance(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride,
                          const int32_t shadows[3], const int32_t midtones[3], const int32_t highlights[3],
                          int32_t lightness, int32_t) {
    if (!valid(px, w, h, bpp, stride) || !shadows || !midtones || !highlights) return false;
    // One table per channel and luma: the shift is a smooth mix of the three
    // ranges' shifts, 1.28 levels per step.
    double shift[3][256];
    for (int32_t y = 0; y < 256; ++y) {
        const double l = y / 255.0;
        // The weights expand ((1 - l) + l) squared, so they add up to 1: a shift of 50 in all
        // three ranges moves any luma by 64 levels.
        const double ws = (1.0 - l) * (1.0 - l), wh = l * l, wm = 2.0 * l * (1.0 - l);
        for (int32_t c = 0; c < 3; ++c)
            shift[c][y] = (ws * std::clamp(shadows[c], -100, 100) + wm * std::clamp(midtones[c], -100, 100) +
                           wh * std::clamp(highlights[c], -100, 100) + std::clamp(lightness, -100, 100)) *
                          1.28;
    }
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        const uint32_t y = luma8(p[0], p[1], p[2]);
        for (int32_t c = 0; c < 3; ++c) p[c] = clamp_round(p[c] + shift[c][y]);
    });
    return true;
}

bool duotone(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t ink, int32_t) {
    if (!valid(px, w, h, bpp, stride)) return false;
    const uint32_t packed = static_cast<uint32_t>(ink);
    double colour[3];
    // A byte above 100 counts as 100 percent; 2.55 turns percent into levels.
    for (int32_t c = 0; c < 3; ++c) colour[c] = std::min<uint32_t>((packed >> (8 * c)) & 0xFF, 100) * 2.55;
    uint8_t table[3][256];
    for (int32_t y = 0; y < 256; ++y) {
        const double t = y / 255.0;
        // Two straight ramps meet at the ink where t is 0.5. For a 100 percent component luma 51
        // gives 102 and luma 204 gives 255; for a 0 percent one they give 0 and 153.
        for (int32_t c = 0; c < 3; ++c)
            table[c][y] = clamp_round(t <= 0.5 ? colour[c] * 2.0 * t
                                               : colour[c] + (255.0 - colour[c]) * (2.0 * t - 1.0));
    }
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        const uint32_t y = luma8(p[0], p[1], p[2]);
        for (int32_t c = 0; c < 3; ++c) p[c] = table[c][y];
    });
    return true;
}

bool threshold(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t lo, int32_t hi,
               int32_t channel_mask) {
    if (!valid(px, w, h, bpp, stride)) return false;
    if (hi >= 254) hi = 255;
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        const int32_t y = static_cast<int32_t>(luma8(p[0], p[1], p[2]));
        // Luma is taken before any channel is written. A lo above hi matches nothing, so the
        // masked channels go black.
        const uint8_t v = (y >= lo && y <= hi) ? 255 : 0;
        for (int32_t c = 0; c < 3; ++c)
            if (channel_mask & (1 << c)) p[c] = v;
    });
    return true;
}

bool adjust_tint(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t degrees, int32_t) {
    if (!valid(px, w, h, bpp, stride)) return false;
    // Whole turns return early because the rounded YIQ matrices below are not exact inverses of
    // each other.
    if (degrees % 360 == 0) return true;
    const double a = (degrees % 360) * kPi / 180.0;
    const double ca = dmath::cos(a), sa = dmath::sin(a);
    each_pixel(px, w, h, bpp, stride, [&](uint8_t* p) {
        const double r = p[0], g = p[1], b = p[2];
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double i = 0.596 * r - 0.274 * g - 0.322 * b;
        const double q = 0.211 * r - 0.523 * g + 0.312 * b;
        const double i2 = i * ca - q * sa, q2 = i * sa + q * ca;
        p[0] = clamp_round(y + 0.956 * i2 + 0.621 * q2);
        p[1] = clamp_round(y - 0.272 * i2 - 0.647 * q2);
        p[2] = clamp_round(y - 1.106 * i2 + 1.703 * q2);
    });
    return true;
}

}  // namespace vel::imaging
