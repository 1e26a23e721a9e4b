// Numbered effects that move pixels: Twirl (6), Sine distortion (13), Waves
// (16), Divider (17), Carpet (18), Voxel (22), Glass (39), Kaleidoscope (49),
// Zoom (50), Rotate (51), Seamless (52), Tilt (54) and Scratch (56).
//
// The effect dispatcher runs most of these twice, once with the alpha channel
// copied into red, and takes that pass's red as the new alpha. So each maps by
// position only, treats the four channels alike (no alpha weighting) and keeps
// a constant channel constant, which keeps an opaque picture opaque.
#include <cmath>
#include <cstring>

#include "platform/imaging/kernels.h"
#include "platform/math/det_math.h"
#include "platform/script_fx/fx_support.h"

namespace vel::script_fx {
namespace {

// Inverse mapping: every pixel samples the source at map(x, y).
template <class Map>
bool warp(FxImage& img, bool wrap, Map map) {
    imaging::Raster src;
    if (!copy_source(img, src)) return false;
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* out = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, out += 4) {
            double sx = x, sy = y;
            map(x, y, sx, sy);
            sample_bilinear(src.pixels, img.w, img.h, sx, sy, wrap, out);
        }
    }
    return true;
}

// 6: a grid of swirls. [3] angle in degrees at the swirl centres, [4] columns,
// [5] rows (below 1 count as 1), [7] wrap-around sampling.
bool twirl(FxImage& img, const int32_t* v) {
    const double turns = clampi(v[3], -100000, 100000) / 360.0;
    if (turns == 0) return true;
    const int32_t cols = clampi(v[4], 1, img.w), rows = clampi(v[5], 1, img.h);
    const double cw = static_cast<double>(img.w) / cols, ch = static_cast<double>(img.h) / rows;
    const double radius = (cw < ch ? cw : ch) * 0.5;
    return warp(img, v[7] != 0, [&](int32_t x, int32_t y, double& sx, double& sy) {
        const double cx = (static_cast<int32_t>(x / cw) + 0.5) * cw - 0.5;
        const double cy = (static_cast<int32_t>(y / ch) + 0.5) * ch - 0.5;
        const double dx = x - cx, dy = y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r >= radius) return;
        const double f = 1 - r / radius;
        const double a = turns * f * f;
        const double c = cos_turns(a), s = sin_turns(a);
        sx = cx + dx * c - dy * s;
        sy = cy + dx * s + dy * c;
    });
}

// 13: wavy displacement both ways. [3], [4] amplitudes in pixels; [5], [6]
// whole waves across the picture; [7], [8] phases in pixels; [9] wrap-around.
bool sine_distortion(FxImage& img, const int32_t* v) {
    const double ax = clampi(v[3], -100000, 100000), ay = clampi(v[4], -100000, 100000);
    if (ax == 0 && ay == 0) return true;
    const double nx = clampi(v[5], -10000, 10000), ny = clampi(v[6], -10000, 10000);
    const double px = clampi(v[7], -1000000, 1000000), py = clampi(v[8], -1000000, 1000000);
    imaging::Raster shift;  // x offsets per row, then y offsets per column
    if (!shift.allocate(img.w + img.h, 1, 8)) return false;
    double* dx_of_row = reinterpret_cast<double*>(shift.pixels);
    double* dy_of_col = dx_of_row + img.h;
    for (int32_t y = 0; y < img.h; ++y) dx_of_row[y] = ax * sin_turns(nx * y / img.h + px / img.w);
    for (int32_t x = 0; x < img.w; ++x) dy_of_col[x] = ay * sin_turns(ny * x / img.w + py / img.h);
    return warp(img, v[9] != 0, [&](int32_t x, int32_t y, double& sx, double& sy) {
        sx = x + dx_of_row[y];
        sy = y + dy_of_col[x];
    });
}

// 16: parallel waves. [3] wavelength in pixels, [4] amplitude, [6] direction
// in degrees, [5] wrap-around. Wrapping also rounds the wave to whole periods
// across the picture, so the result still tiles.
bool waves(FxImage& img, const int32_t* v) {
    const double wavelength = clampi(v[3], 0, 1000000), amplitude = clampi(v[4], -100000, 100000);
    if (wavelength < 2 || amplitude == 0) return true;
    const double dir = clampi(v[6], -100000, 100000) / 360.0;
    const double ux = cos_turns(dir), uy = sin_turns(dir);
    double kx = ux / wavelength, ky = uy / wavelength;
    const bool wrap = v[5] != 0;
    if (wrap) {
        kx = std::floor(kx * img.w + 0.5) / img.w;
        ky = std::floor(ky * img.h + 0.5) / img.h;
        if (kx == 0 && ky == 0) return true;
    }
    return warp(img, wrap, [&](int32_t x, int32_t y, double& sx, double& sy) {
        const double d = amplitude * sin_turns(kx * x + ky * y);
        sx = x - uy * d;
        sy = y + ux * d;
    });
}

// 17: the picture as a grid of small copies of itself, [3] columns by [4]
// rows, each an area average.
bool divider(FxImage& img, const int32_t* v) {
    const int32_t cols = clampi(v[3], 1, img.w), rows = clampi(v[4], 1, img.h);
    if (cols == 1 && rows == 1) return true;
    const int32_t cw = img.w / cols, ch = img.h / rows;
    imaging::Raster small;
    if (!small.allocate(cw, ch, 4) ||
        !imaging::decimate(img.px, img.w, img.h, static_cast<int32_t>(img.stride()), small.pixels, cw, ch,
                           small.stride, 4))
        return false;
    for (int32_t y = 0; y < img.h; ++y) {
        const uint8_t* src =
            small.pixels + static_cast<std::size_t>(y % ch) * static_cast<std::size_t>(small.stride);
        uint8_t* out = img.at(0, y);
        for (int32_t x = 0; x < img.w; x += cw) {
            const int32_t n = (img.w - x < cw ? img.w - x : cw);
            std::memcpy(out + static_cast<std::size_t>(x) * 4, src, static_cast<std::size_t>(n) * 4);
        }
    }
    return true;
}

// Mirror fold of a coordinate into one cell of size n: 0..n-1, n-1..0, ...
inline int32_t fold_cell(int32_t x, int32_t n) {
    const int32_t k = x / n, m = x % n;
    return (k & 1) ? n - 1 - m : m;
}

// 18: a carpet: the top-left [3] by [4] pixels mirrored back and forth over
// the picture (0 or more than the picture: the whole picture).
bool carpet(FxImage& img, const int32_t* v) {
    const int32_t cw = (v[3] <= 0 || v[3] >= img.w) ? img.w : v[3];
    const int32_t ch = (v[4] <= 0 || v[4] >= img.h) ? img.h : v[4];
    if (cw == img.w && ch == img.h) return true;
    imaging::Raster src;
    if (!copy_source(img, src)) return false;
    for (int32_t y = 0; y < img.h; ++y) {
        const uint8_t* row = src.pixels + static_cast<std::size_t>(fold_cell(y, ch)) * img.stride();
        uint8_t* out = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, out += 4)
            std::memcpy(out, row + static_cast<std::size_t>(fold_cell(x, cw)) * 4, 4);
    }
    return true;
}

// 22: small 3-D blocks of [3] pixels: the top face is the cell's mean, the
// lit bevel (top and left) its per-channel maximum, the shaded bevel (bottom
// and right) its minimum.
bool voxel(FxImage& img, const int32_t* v) {
    const int32_t cell = clampi(v[3], 2, 4096);
    for (int32_t by = 0; by < img.h; by += cell) {
        const int32_t ch = img.h - by < cell ? img.h - by : cell;
        for (int32_t bx = 0; bx < img.w; bx += cell) {
            const int32_t cw = img.w - bx < cell ? img.w - bx : cell;
            uint64_t sum[4] = {0, 0, 0, 0};
            uint8_t hi[4] = {0, 0, 0, 0}, lo[4] = {255, 255, 255, 255};
            for (int32_t y = 0; y < ch; ++y) {
                const uint8_t* p = img.at(bx, by + y);
                for (int32_t x = 0; x < cw; ++x, p += 4)
                    for (int32_t c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                        if (p[c] > hi[c]) hi[c] = p[c];
                        if (p[c] < lo[c]) lo[c] = p[c];
                    }
            }
            const uint64_t n = static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch);
            uint8_t mean[4];
            for (int32_t c = 0; c < 4; ++c) mean[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
            const int32_t bevel = (cw < ch ? cw : ch) / 6 > 0 ? (cw < ch ? cw : ch) / 6 : 1;
            for (int32_t y = 0; y < ch; ++y) {
                uint8_t* p = img.at(bx, by + y);
                for (int32_t x = 0; x < cw; ++x, p += 4) {
                    const int32_t lit = x < y ? x : y;
                    const int32_t shade = (cw - 1 - x) < (ch - 1 - y) ? (cw - 1 - x) : (ch - 1 - y);
                    const uint8_t* c = mean;
                    if (lit < bevel && lit <= shade)
                        c = hi;
                    else if (shade < bevel)
                        c = lo;
                    std::memcpy(p, c, 4);
                }
            }
        }
    }
    return true;
}

// Smooth seeded value noise on a lattice of `cell` pixels, 0..1.
inline double value_noise(uint32_t seed, double x, double y, double cell) {
    const double gx = x / cell, gy = y / cell;
    const int32_t ix = floor_to_int(gx), iy = floor_to_int(gy);
    double fx = gx - ix, fy = gy - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int32_t i, int32_t j) { return (lattice_hash(seed, i, j) >> 8) * (1.0 / 16777216.0); };
    const double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

// 39: as through bumpy glass: each pixel displaced along the slope of seeded
// smooth noise. [3] seed, [4] lump size in pixels, [5] strength in pixels.
bool glass(FxImage& img, const int32_t* v) {
    const double strength = clampi(v[5], -10000, 10000);
    if (strength == 0) return true;
    const double lump = clampi(v[4], 2, 100000);
    const uint32_t seed = static_cast<uint32_t>(v[3]);
    imaging::Raster field;
    if (!field.allocate(img.w, img.h, 4)) return false;
    float* n = reinterpret_cast<float*>(field.pixels);
    for (int32_t y = 0; y < img.h; ++y)
        for (int32_t x = 0; x < img.w; ++x)
            n[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w) + static_cast<std::size_t>(x)] =
                static_cast<float>(value_noise(seed, x, y, lump) * 0.7 +
                                   value_noise(seed + 1, x, y, lump * 0.5) * 0.3);
    const double k = strength * lump * 0.5;
    return warp(img, false, [&](int32_t x, int32_t y, double& sx, double& sy) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w);
        const std::size_t up = static_cast<std::size_t>(y > 0 ? y - 1 : y) * static_cast<std::size_t>(img.w);
        const std::size_t dn =
            static_cast<std::size_t>(y < img.h - 1 ? y + 1 : y) * static_cast<std::size_t>(img.w);
        const int32_t xl = x > 0 ? x - 1 : x, xr = x < img.w - 1 ? x + 1 : x;
        sx = x + k * (n[row + static_cast<std::size_t>(xr)] - n[row + static_cast<std::size_t>(xl)]);
        sy = y + k * (n[dn + static_cast<std::size_t>(x)] - n[up + static_cast<std::size_t>(x)]);
    });
}

// 49: mirrored wedges around ([3], [4]). [5] mirror lines (wedges of half a
// turn divided by it); [6] non-zero folds into a mirror box instead.
bool kaleidoscope(FxImage& img, const int32_t* v) {
    const double cx = clampi(v[3], -1000000, 1000000), cy = clampi(v[4], -1000000, 1000000);
    const int32_t n = clampi(v[5], 1, 64);
    if (v[6] != 0) {
        const double box = (img.w > img.h ? img.w : img.h) / (2.0 * n);
        auto fold = [box](double d) {
            d = std::fabs(d);
            const double period = 2 * box;
            d -= period * std::floor(d / period);
            return d > box ? period - d : d;
        };
        return warp(img, true, [&](int32_t x, int32_t y, double& sx, double& sy) {
            sx = cx + fold(x - cx);
            sy = cy + fold(y - cy);
        });
    }
    const double wedge = 0.5 / n;
    return warp(img, true, [&](int32_t x, int32_t y, double& sx, double& sy) {
        const double dx = x - cx, dy = y - cy;
        double a = atan2_turns(dy, dx);
        a -= 2 * wedge * std::floor(a / (2 * wedge));
        if (a > wedge) a = 2 * wedge - a;
        const double r = std::sqrt(dx * dx + dy * dy);
        sx = cx + r * cos_turns(a);
        sy = cy + r * sin_turns(a);
    });
}

// 50: magnified or shrunk about the centre. [3] scale in percent, [4], [5]
// pan in pixels, [7] wrap-around. Shrinking averages a grid of samples per
// pixel (up to 8 by 8), so no detail is skipped.
bool zoom(FxImage& img, const int32_t* v) {
    const int32_t percent = v[3] <= 0 ? 100 : clampi(v[3], 1, 100000);
    const double panx = clampi(v[4], -1000000, 1000000), pany = clampi(v[5], -1000000, 1000000);
    if (percent == 100 && panx == 0 && pany == 0) return true;
    const bool wrap = v[7] != 0;
    const double inv = 100.0 / percent;
    const int32_t n = percent >= 100 ? 1 : clampi(static_cast<int32_t>(std::ceil(inv)), 1, 8);
    const double cx = (img.w - 1) * 0.5, cy = (img.h - 1) * 0.5;
    imaging::Raster src;
    if (!copy_source(img, src)) return false;
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* out = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, out += 4) {
            double acc[4] = {0, 0, 0, 0};
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    const double ox = ((i + 0.5) / n - 0.5) * inv * (n > 1),
                                 oy = ((j + 0.5) / n - 0.5) * inv * (n > 1);
                    uint8_t s[4];
                    sample_bilinear(src.pixels, img.w, img.h, cx + (x - cx - panx) * inv + ox,
                                    cy + (y - cy - pany) * inv + oy, wrap, s);
                    for (int32_t c = 0; c < 4; ++c) acc[c] += s[c];
                }
            for (int32_t c = 0; c < 4; ++c) out[c] = to_byte(acc[c] / (n * n));
        }
    }
    return true;
}

// 51: rotation in place about the centre, keeping the size; [3] the angle in
// degrees, [4] the zoom in percent (0 or less counts as 100). A destination
// pixel at offset (dx, dy) from the centre samples the source at
// R(angle) * (dx, dy) / zoom, the same sense as rotated dab sampling.
// Bilinear sampling on premultiplied alpha; samples outside the picture count
// as transparent black.
bool rotate(FxImage& img, const int32_t* v) {
    const int32_t w = img.w, h = img.h;
    const int32_t degrees = v[3];
    const int32_t turn = degrees % 360;
    const int32_t zoom_percent = v[4] <= 0 ? 100 : v[4];
    if (turn == 0 && zoom_percent == 100) return true;
    imaging::Raster src_copy;
    if (!copy_source(img, src_copy)) return false;
    const uint8_t* src = src_copy.pixels;
    double s = 0, c = 1;
    switch ((turn + 360) % 360) {
        case 0:
            s = 0, c = 1;
            break;
        case 90:
            s = 1, c = 0;
            break;
        case 180:
            s = 0, c = -1;
            break;
        case 270:
            s = -1, c = 0;
            break;
        default: {
            const double rad = degrees * 3.14159265358979323846 / 180.0;
            s = dmath::sin(rad);
            c = dmath::cos(rad);
        }
    }
    const double inv_zoom = 100.0 / zoom_percent;
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    const std::size_t stride = img.stride();
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = img.at(0, y);
        const double dy = y - cy;
        for (int32_t x = 0; x < w; ++x, out += 4) {
            const double dx = x - cx;
            const double sx = cx + (dx * c - dy * s) * inv_zoom;
            const double sy = cy + (dx * s + dy * c) * inv_zoom;
            const double fx0 = std::floor(sx), fy0 = std::floor(sy);
            const double fx = sx - fx0, fy = sy - fy0;
            double acc[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < 4; ++k) {
                const double px = fx0 + (k & 1), py = fy0 + (k >> 1);
                const double wt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                if (wt <= 0 || px < 0 || py < 0 || px >= w || py >= h) continue;
                const uint8_t* p =
                    src + static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px) * 4;
                const double a = wt * p[3];
                for (int32_t i = 0; i < 3; ++i) acc[i] += a * p[i];
                acc[3] += a;
            }
            for (int32_t i = 0; i < 3; ++i)
                out[i] = acc[3] > 0 ? static_cast<uint8_t>(std::fmin(acc[i] / acc[3] + 0.5, 255.0)) : 0;
            out[3] = static_cast<uint8_t>(std::fmin(acc[3] + 0.5, 255.0));
        }
    }
    return true;
}

// 52: made to tile: a band of [3] pixels along each edge cross-fades into the
// picture shifted by half its size, whose content runs on across the wrap.
// Columns first, then rows, so neither shifted copy shows its own seam.
bool seamless(FxImage& img, const int32_t* v) {
    const int32_t limit = (img.w < img.h ? img.w : img.h) / 2;
    const int32_t band = clampi(v[3], 0, limit);
    if (band < 2) return true;
    imaging::Raster src;
    if (!src.allocate(img.w, img.h, 4)) return false;
    for (int32_t pass = 0; pass < 2; ++pass) {
        std::memcpy(src.pixels, img.px, img.bytes());
        const int32_t n = pass == 0 ? img.w : img.h;
        for (int32_t y = 0; y < img.h; ++y) {
            uint8_t* out = img.at(0, y);
            for (int32_t x = 0; x < img.w; ++x, out += 4) {
                const int32_t i = pass == 0 ? x : y;
                const int32_t edge = i < n - 1 - i ? i : n - 1 - i;
                const double m = clampd(1 - (edge + 0.5) / band, 0, 1);
                if (m <= 0) continue;
                const int32_t sx = pass == 0 ? (x + img.w / 2) % img.w : x;
                const int32_t sy = pass == 0 ? y : (y + img.h / 2) % img.h;
                const uint8_t* a =
                    src.pixels + static_cast<std::size_t>(y) * img.stride() + static_cast<std::size_t>(x) * 4;
                const uint8_t* b = src.pixels + static_cast<std::size_t>(sy) * img.stride() +
                                   static_cast<std::size_t>(sx) * 4;
                for (int32_t c = 0; c < 4; ++c) out[c] = to_byte(a[c] + (b[c] - a[c]) * m);
            }
        }
    }
    return true;
}

// 54: a wrap-around shear: the bottom row slides [3] pixels against the top,
// the right column [4] pixels against the left.
bool tilt(FxImage& img, const int32_t* v) {
    const double rows = clampi(v[3], -10000000, 10000000), cols = clampi(v[4], -10000000, 10000000);
    if (rows == 0 && cols == 0) return true;
    return warp(img, true, [&](int32_t x, int32_t y, double& sx, double& sy) {
        sx = x + rows * y / img.h;
        sy = y + cols * x / img.w;
    });
}

// 56: old-film scratches. [3] seed, [4] count, [5] length, [6] angle in
// degrees from the vertical, [7] dark scratches, [9] random angles. Each
// scratch mixes every channel toward white (or black), so light scratches keep
// an opaque picture opaque and dark ones thin its alpha.
bool scratch(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 100000);
    const double length = clampi(v[5], 0, 100000);
    if (count == 0 || length == 0) return true;
    FxRandom rng(v[3]);
    const uint8_t target = v[7] != 0 ? 0 : 255;
    const double base = clampi(v[6], -100000, 100000) / 360.0;
    MarkMask mask;
    for (int32_t i = 0; i < count; ++i) {
        const double cx = rng.unit() * img.w, cy = rng.unit() * img.h;
        const double len = length * (0.4 + 0.6 * rng.unit());
        const double turn = v[9] != 0 ? rng.unit() : base + rng.signed_unit() * (2.0 / 360);
        const double strength = 0.3 + 0.5 * rng.unit();
        const double width = rng.unit() < 0.8 ? 1 : 2;
        const double hx = sin_turns(turn) * len * 0.5, hy = cos_turns(turn) * len * 0.5;
        if (!mask.begin(img, cx - std::fabs(hx) - 2, cy - std::fabs(hy) - 2, cx + std::fabs(hx) + 2,
                        cy + std::fabs(hy) + 2))
            continue;
        mask.capsule(cx - hx, cy - hy, cx + hx, cy + hy, width, true);
        for (int32_t y = mask.y0; y <= mask.y1; ++y) {
            const uint8_t* cov =
                mask.cov + static_cast<std::size_t>(y - mask.y0) * static_cast<std::size_t>(mask.w);
            uint8_t* p = img.at(mask.x0, y);
            for (int32_t x = 0; x < mask.w; ++x, p += 4) {
                if (!cov[x]) continue;
                const double k = cov[x] * (1.0 / 255) * strength;
                for (int32_t c = 0; c < 4; ++c) p[c] = to_byte(p[c] + (target - p[c]) * k);
            }
        }
    }
    return true;
}

const NumberedEffect kRows[] = {
    {6, twirl},    {13, sine_distortion}, {16, waves}, {17, divider}, {18, carpet},   {22, voxel},
    {39, glass},   {49, kaleidoscope},    {50, zoom},  {51, rotate},  {52, seamless}, {54, tilt},
    {56, scratch},
};

}  // namespace

EffectRows distortion_effect_rows() {
    return {kRows, sizeof kRows / sizeof kRows[0]};
}

}  // namespace vel::script_fx
