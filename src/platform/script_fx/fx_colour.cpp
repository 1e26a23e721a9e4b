// Numbered effects that recolour the picture in place: Edge (19), Emboss
// (23), Maximum (25), Minimum (26), Bump (27) and Colorize (28).
#include <cmath>
#include <cstring>

#include "platform/math/det_math.h"
#include "platform/script_fx/fx_support.h"

namespace vel::script_fx {
namespace {

// Brightness of a B, G, R, A pixel, the weights the imaging library's grey
// conversion uses.
inline int32_t luma_bgra(const uint8_t* p) {
    return (77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8;
}

// Sobel gradient of a grey plane at (x, y), edges repeated.
inline void sobel(const uint8_t* g, int32_t w, int32_t h, int32_t x, int32_t y, int32_t& gx, int32_t& gy) {
    const int32_t xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : x;
    const std::size_t up = static_cast<std::size_t>(y > 0 ? y - 1 : 0) * static_cast<std::size_t>(w);
    const std::size_t mid = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    const std::size_t dn = static_cast<std::size_t>(y < h - 1 ? y + 1 : y) * static_cast<std::size_t>(w);
    gx = (g[up + xr] + 2 * g[mid + xr] + g[dn + xr]) - (g[up + xl] + 2 * g[mid + xl] + g[dn + xl]);
    gy = (g[dn + xl] + 2 * g[dn + x] + g[dn + xr]) - (g[up + xl] + 2 * g[up + x] + g[up + xr]);
}

bool grey_plane(const FxImage& img, imaging::Raster& plane) {
    if (!plane.allocate(img.w, img.h, 1)) return false;
    for (int32_t y = 0; y < img.h; ++y) {
        const uint8_t* p = img.at(0, y);
        uint8_t* out = plane.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w);
        for (int32_t x = 0; x < img.w; ++x, p += 4) out[x] = static_cast<uint8_t>(luma_bgra(p));
    }
    return true;
}

// 19: per-channel Sobel magnitude. [3] threshold, [4] gain %, [5] % of the
// original kept beneath.
bool edge(FxImage& img, const int32_t* v) {
    imaging::Raster src, plane;
    if (!copy_source(img, src) || !plane.allocate(img.w, img.h, 1)) return false;
    const int32_t threshold = clampi(v[3], 0, 255);
    const double gain = clampi(v[4], 0, 10000) * 0.01;
    const double keep = clampi(v[5], 0, 100) * 0.01;
    const std::size_t count = static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h);
    for (int32_t c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < count; ++i)
            plane.pixels[i] = src.pixels[i * 4 + static_cast<std::size_t>(c)];
        for (int32_t y = 0; y < img.h; ++y) {
            uint8_t* out = img.at(0, y) + c;
            for (int32_t x = 0; x < img.w; ++x, out += 4) {
                int32_t gx = 0, gy = 0;
                sobel(plane.pixels, img.w, img.h, x, y, gx, gy);
                double e = std::sqrt(static_cast<double>(gx * gx + gy * gy)) * 0.25 * gain;
                if (e < threshold) e = 0;
                *out = to_byte(e + keep * *out);
            }
        }
    }
    return true;
}

// Light direction (x right, y down, z towards the viewer) for an azimuth in
// degrees (0 from the right, counter-clockwise on screen) and an elevation.
void light_of(double azimuth_deg, double elevation_deg, double* l) {
    const double az = azimuth_deg / 360.0, el = elevation_deg / 360.0;
    l[0] = cos_turns(az) * cos_turns(el);
    l[1] = -sin_turns(az) * cos_turns(el);
    l[2] = sin_turns(el);
}

// N.L for the height field's Sobel gradient scaled by k.
inline double lambert(int32_t gx, int32_t gy, double k, const double* l) {
    const double nx = -gx * k, ny = -gy * k;
    return (nx * l[0] + ny * l[1] + l[2]) / std::sqrt(nx * nx + ny * ny + 1);
}

// 23: grey relief of the brightness. [3] depth, [4] azimuth, [5] elevation
// (degrees), [7] % of the colour kept under the shade.
bool emboss(FxImage& img, const int32_t* v) {
    imaging::Raster plane;
    if (!grey_plane(img, plane)) return false;
    double l[3];
    light_of(v[4], clampi(v[5], 0, 180), l);
    const double k = clampi(v[3], 0, 255) / 512.0;
    const double keep = clampi(v[7], 0, 100) * 0.01;
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* p = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            int32_t gx = 0, gy = 0;
            sobel(plane.pixels, img.w, img.h, x, y, gx, gy);
            const double g = 255 * clampd(lambert(gx, gy, k, l), 0, 1);
            for (int32_t c = 0; c < 3; ++c) p[c] = to_byte(g * (1 - keep) + keep * p[c] * g / 255);
        }
    }
    return true;
}

// 27: colours lit by their own brightness as a relief, light from the top
// left. [3] depth, [4] elevation in degrees, [5] ambient in percent. The
// shade is divided by that of flat ground, so flat areas keep their colour.
bool bump(FxImage& img, const int32_t* v) {
    imaging::Raster plane;
    if (!grey_plane(img, plane)) return false;
    double l[3];
    light_of(135, clampi(v[4], 1, 90), l);
    const double k = clampi(v[3], 0, 255) / 512.0;
    const double ambient = clampi(v[5], -100, 100) * 0.01;
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* p = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            int32_t gx = 0, gy = 0;
            sobel(plane.pixels, img.w, img.h, x, y, gx, gy);
            const double shade =
                (gx == 0 && gy == 0 ? 1.0 : clampd(lambert(gx, gy, k, l), 0, 1) / l[2]) + ambient;
            for (int32_t c = 0; c < 3; ++c) p[c] = to_byte(p[c] * shade);
        }
    }
    return true;
}

// 28: one hue for the whole picture. [3] hue (0..255 for the full circle),
// [4] saturation (0..255), [5] lightness, 127 neutral. The output depends on
// a pixel's HSL lightness only, so it comes from a table of the 511 sums
// max + min.
bool colorize(FxImage& img, const int32_t* v) {
    const double hue = clampi(v[3], 0, 255) / 255.0;
    const double sat = clampi(v[4], 0, 255) / 255.0;
    const double shift = clampd((clampi(v[5], 0, 255) - 127) / 128.0, -1, 1);
    uint8_t table[511][3];
    for (int32_t sum = 0; sum < 511; ++sum) {
        double lum = sum / 510.0;
        lum = shift > 0 ? lum + (1 - lum) * shift : lum * (1 + shift);
        const double q = lum < 0.5 ? lum * (1 + sat) : lum + sat - lum * sat;
        const double p = 2 * lum - q;
        for (int32_t c = 0; c < 3; ++c) {  // B, G, R
            double t = hue + (1 - c) / 3.0;
            t -= std::floor(t);
            double out = p;
            if (t < 1.0 / 6)
                out = p + (q - p) * 6 * t;
            else if (t < 0.5)
                out = q;
            else if (t < 2.0 / 3)
                out = p + (q - p) * (2.0 / 3 - t) * 6;
            table[sum][c] = to_byte(out * 255);
        }
    }
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* p = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            const int32_t hi = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
            const int32_t lo = p[0] < p[1] ? (p[0] < p[2] ? p[0] : p[2]) : (p[1] < p[2] ? p[1] : p[2]);
            std::memcpy(p, table[hi + lo], 3);
        }
    }
    return true;
}

// 25 and 26: every channel replaced by its maximum (minimum) over a disc of
// radius [3]. Row by row: the horizontal spans of each half-width k grow from
// k - 1 by two comparisons, and each span row folds into the output rows at
// the distances whose disc chord has that half-width.
template <bool kMax>
bool rank_disc(FxImage& img, const int32_t* v) {
    const int32_t r = clampi(v[3], 1, 100);
    const int32_t w = img.w, h = img.h;
    const std::size_t row = img.stride();
    const int32_t ring = 2 * r + 1;
    imaging::Raster padded, span, acc;
    if (!padded.allocate(w + 2 * r, 1, 4) || !span.allocate(w, 1, 4) || !acc.allocate(w, ring, 4))
        return false;
    int32_t chord[101];
    for (int32_t d = 0; d <= r; ++d) {
        int32_t k = 0;
        while ((k + 1) * (k + 1) + d * d <= r * r) ++k;
        chord[d] = k;
    }
    const uint8_t identity = kMax ? 0 : 255;
    auto acc_row = [&](int32_t y) { return acc.pixels + static_cast<std::size_t>(y % ring) * row; };
    auto fold = [](uint8_t* dst, const uint8_t* a, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = kMax ? (a[i] > dst[i] ? a[i] : dst[i]) : (a[i] < dst[i] ? a[i] : dst[i]);
    };
    for (int32_t y = 0; y <= r && y < h; ++y) std::memset(acc_row(y), identity, row);
    for (int32_t s = 0; s < h; ++s) {
        if (s + r < h && s > 0) std::memset(acc_row(s + r), identity, row);
        uint8_t* pad = padded.pixels;
        const uint8_t* src = img.at(0, s);
        for (int32_t i = 0; i < r; ++i) {
            std::memcpy(pad + static_cast<std::size_t>(i) * 4, src, 4);
            std::memcpy(pad + (static_cast<std::size_t>(w + r + i)) * 4, src + (w - 1) * 4, 4);
        }
        std::memcpy(pad + static_cast<std::size_t>(r) * 4, src, row);
        std::memcpy(span.pixels, pad + static_cast<std::size_t>(r) * 4, row);
        for (int32_t k = 0; k <= r; ++k) {
            if (k > 0) {
                fold(span.pixels, pad + static_cast<std::size_t>(r - k) * 4, row);
                fold(span.pixels, pad + static_cast<std::size_t>(r + k) * 4, row);
            }
            for (int32_t d = 0; d <= r; ++d) {
                if (chord[d] != k) continue;
                if (s - d >= 0) fold(acc_row(s - d), span.pixels, row);
                if (d > 0 && s + d < h) fold(acc_row(s + d), span.pixels, row);
            }
        }
        if (s - r >= 0) std::memcpy(img.at(0, s - r), acc_row(s - r), row);
    }
    for (int32_t y = h - r > 0 ? h - r : 0; y < h; ++y) std::memcpy(img.at(0, y), acc_row(y), row);
    return true;
}

const NumberedEffect kRows[] = {
    {19, edge}, {23, emboss}, {25, rank_disc<true>}, {26, rank_disc<false>}, {27, bump}, {28, colorize},
};

}  // namespace

EffectRows colour_effect_rows() {
    return {kRows, sizeof kRows / sizeof kRows[0]};
}

}  // namespace vel::script_fx
