// Screens and scattered marks: stipple, halftone, coloured noise, crackle,
// scribble and the bevelled frame.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/imaging/artistic.h"
#include "platform/imaging/edges.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/noise.h"

namespace vel::imaging {

using detail::repeat_edge;

namespace {

// The weights add up to 256 and 128 rounds the shift, so a grey pixel keeps its value and white
// stays exactly 255.
inline uint32_t luma(const uint8_t* p) {
    return (77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8;
}

// Clears row by row and only the w * 3 pixel bytes, so any padding between rows keeps its content.
void fill_white(uint8_t* dst, int32_t w, int32_t h, int32_t stride) {
    for (int32_t y = 0; y < h; ++y)
        std::memset(dst + detail::offset(y, stride), 255, static_cast<std::size_t>(w) * 3);
}

// Darkens the pixel at (x, y) of a packed-or-strided RGB raster to `ink`
// (per channel, the darker value wins), clipped.
inline void ink_at(uint8_t* dst, int32_t w, int32_t h, int32_t stride, int32_t x, int32_t y,
                   const uint8_t* ink) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = dst + detail::offset(y, stride) + static_cast<std::size_t>(x) * 3;
    // Taking the minimum makes overlapping marks independent of drawing order, and drawing the
    // same mark twice changes nothing.
    for (int32_t c = 0; c < 3; ++c) p[c] = std::min(p[c], ink[c]);
}

// Rounds a non-negative or negative double to the nearest integer, halves up.
inline int32_t round_int(double v) {
    // The cast cuts toward zero, so negative values need the step down: -1.7 gives f = -1.2, i =
    // -1 and a result of -2. A half goes up, so -1.5 becomes -1.
    const double f = v + 0.5;
    const int32_t i = static_cast<int32_t>(f);
    return static_cast<double>(i) > f ? i - 1 : i;
}

// A straight stroke from (x0, y0) to (x1, y1), one pixel wide.
void ink_line(uint8_t* dst, int32_t w, int32_t h, int32_t stride, double x0, double y0, double x1, double y1,
              const uint8_t* ink) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double span = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    // Steps are about one pixel along the longer axis: dx = 6, dy = 2 takes 6 steps and inks 7
    // points. The minimum of 1 keeps the division below defined when both ends coincide.
    const int32_t steps = std::max(1, static_cast<int32_t>(span + 0.5));
    for (int32_t i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        ink_at(dst, w, h, stride, round_int(x0 + dx * t), round_int(y0 + dy * t), ink);
    }
}

// cos and sin of k * 22.5 degrees: directions and loop points without the C library.
constexpr double kCircle[16][2] = {{1.0, 0.0},
                                   {0.9238795325112867, 0.3826834323650898},
                                   {0.7071067811865476, 0.7071067811865476},
                                   {0.3826834323650898, 0.9238795325112867},
                                   {0.0, 1.0},
                                   {-0.3826834323650898, 0.9238795325112867},
                                   {-0.7071067811865476, 0.7071067811865476},
                                   {-0.9238795325112867, 0.3826834323650898},
                                   {-1.0, 0.0},
                                   {-0.9238795325112867, -0.3826834323650898},
                                   {-0.7071067811865476, -0.7071067811865476},
                                   {-0.3826834323650898, -0.9238795325112867},
                                   {0.0, -1.0},
                                   {0.3826834323650898, -0.9238795325112867},
                                   {0.7071067811865476, -0.7071067811865476},
                                   {0.9238795325112867, -0.3826834323650898}};

// The darkness share covered by a diamond dot whose spot value is s in [0, 1]:
// thresholds spread so that a flat tone covers its own share of the cell.
inline double dot_area(double s) {
    // This is the area of |u| + |v| <= s within a unit cell: 2 s^2 while the diamond fits, then
    // the whole cell minus its four corners. 0.25 gives 0.125, 0.75 gives 0.875, and both branches
    // meet at 0.5.
    return s <= 0.5 ? 2.0 * s * s : 1.0 - 2.0 * (1.0 - s) * (1.0 - s);
}

// The cast cuts toward zero, so a negative remainder is lifted by one: -0.25 becomes 0.75. The
// screen pattern thus repeats evenly across zero, which rotated coordinates do cross.
inline double frac(double v) {
    const double i = static_cast<double>(static_cast<int64_t>(v));
    const double f = v - i;
    return f < 0 ? f + 1.0 : f;
}

// The threshold 0..1 of the screen at angle (c, s) and cell size n for pixel (x, y).
inline double screen_threshold(int32_t x, int32_t y, double c, double s, double n) {
    const double px = x + 0.5, py = y + 0.5;
    // Turns the pixel centre into screen axes, measures it in cells and keeps the position within
    // its cell, shifted to -0.5..0.5. The cell's centre then gets threshold 0 and its corners 1,
    // so dots grow outward from the centre as the tone darkens.
    const double u = frac((px * c + py * s) / n) - 0.5, v = frac((py * c - px * s) / n) - 0.5;
    return dot_area((u < 0 ? -u : u) + (v < 0 ? -v : v));
}

}  // namespace

// Samples the source under each candidate dot and stamps a disc on a white page. The page is
// whitened before the source is read, so the two rasters must not share memory.
bool stipple(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
             int32_t dst_stride, int32_t density, int32_t dot_size, int32_t style) {
    if (!detail::valid_raster(src, width, height, src_stride, 3) ||
        !detail::valid_raster(dst, width, height, dst_stride, 3))
        return false;
    fill_white(dst, width, height, dst_stride);
    // Sizes 0 to 8 give radii 1 to 9 and cells of 2 to 10 pixels. Radius 1 inks a single pixel,
    // radius 2 a 3 x 3 block.
    const int32_t radius = 1 + std::clamp(dot_size, 0, 8);
    const double chance = std::clamp(density, 0, 100) * 0.01;
    // One candidate dot per cell of a jittered grid keeps the dots apart, as
    // blue noise does; each is kept with probability darkness x density.
    const int32_t cell = radius + 1;
    for (int32_t cy = 0; cy < height; cy += cell)
        for (int32_t cx = 0; cx < width; cx += cell) {
            const uint32_t hx = static_cast<uint32_t>(cx), hy = static_cast<uint32_t>(cy);
            // The last hash argument separates the draws for x, y and the keep test, so they do
            // not repeat one another. The minimum pulls candidates back inside where the right or
            // bottom edge cuts a cell.
            const int32_t x =
                std::min(width - 1, cx + static_cast<int32_t>(noise::hash(noise::kDefaultSeed, hx, hy, 1) %
                                                              static_cast<uint32_t>(cell)));
            const int32_t y =
                std::min(height - 1, cy + static_cast<int32_t>(noise::hash(noise::kDefaultSeed, hx, hy, 2) %
                                                               static_cast<uint32_t>(cell)));
            const uint8_t* p = src + detail::offset(y, src_stride) + static_cast<std::size_t>(x) * 3;
            const double dark = (255.0 - luma(p)) / 255.0;
            // A grey of 128 has darkness 127 / 255 = 0.498, so at density 50 the dot is drawn when
            // its number is below 0.249. White has darkness 0 and gets no dot.
            if (noise::unit(noise::hash(noise::kDefaultSeed, hx, hy, 3)) >= dark * chance) continue;
            const uint8_t black[3] = {0, 0, 0};
            // Style 0 inks in black; other styles use the source colour at the dot's centre for
            // the whole dot.
            const uint8_t* ink = style == 0 ? black : p;
            const int32_t rr = radius * radius;
            // Discs can reach into neighbouring cells and past the border; ink_at clips them and
            // lets the darker value win.
            for (int32_t dy = -radius + 1; dy < radius; ++dy)
                for (int32_t dx = -radius + 1; dx < radius; ++dx)
                    if (dx * dx + dy * dy < rr) ink_at(dst, width, height, dst_stride, x + dx, y + dy, ink);
        }
    return true;
}

// Works in place, since each pixel depends only on its own value and position. Colour bytes end up
// as 0 or 255, and a fourth byte is left alone.
bool halftone(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride, int32_t cell,
              int32_t per_channel) {
    if ((bpp != 3 && bpp != 4) || !detail::valid_raster(pixels, width, height, stride, bpp) || cell < 1)
        return false;
    const double n = static_cast<double>(std::min(cell, 1024));
    // Screen angles 45 degrees for brightness; 15, 75 and 0 for the three colours.
    constexpr double kAngles[4][2] = {{0.7071067811865476, 0.7071067811865476},
                                      {0.9659258262890683, 0.2588190451025208},
                                      {0.2588190451025208, 0.9659258262890683},
                                      {1.0, 0.0}};
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + detail::offset(y, stride);
        for (int32_t x = 0; x < width; ++x, p += bpp) {
            if (per_channel) {
                for (int32_t c = 0; c < 3; ++c) {
                    // Entry 0 of the table belongs to the brightness screen, so channel c uses
                    // entry c + 1. Different angles keep the three dot patterns from lying on top
                    // of one another.
                    const double t = screen_threshold(x, y, kAngles[c + 1][0], kAngles[c + 1][1], n);
                    // Darkness must exceed the threshold strictly, so a value of 255 stays 255
                    // even at a dot's centre. A value of 128 has darkness 127 and turns to 0 where
                    // t is below about 0.498.
                    p[c] = (255 - p[c]) > t * 255.0 ? 0 : 255;
                }
            } else {
                const double t = screen_threshold(x, y, kAngles[0][0], kAngles[0][1], n);
                // The value is computed before the three bytes are overwritten, because luma reads
                // all of them.
                const uint8_t v = (255.0 - luma(p)) > t * 255.0 ? 0 : 255;
                p[0] = p[1] = p[2] = v;
            }
        }
    }
    return true;
}

// Fills the raster from a base colour plus a hashed offset per pixel; what the pixels held before
// is not read.
bool generate_colored_noise(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, uint32_t colour,
                            int32_t spread, int32_t shared) {
    if (!detail::valid_raster(pixels, width, height, stride, 3)) return false;
    // Spread is a percentage of 255: 20 gives a range of 51 and a span of 103, so offsets run from
    // -51 to 51. Spread 0 gives a span of 1 and therefore a flat colour.
    const int32_t range = std::clamp(spread, 0, 100) * 255 / 100;
    const uint32_t span = static_cast<uint32_t>(2 * range + 1);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = pixels + detail::offset(y, stride);
        for (int32_t x = 0; x < width; ++x, p += 3) {
            for (int32_t c = 0; c < 3; ++c) {
                // With a shared key the three channels get the same offset, which varies
                // brightness; otherwise each channel draws its own and the hue varies too.
                const uint32_t key = shared ? 0u : static_cast<uint32_t>(c);
                const int32_t offset =
                    static_cast<int32_t>(noise::hash(noise::kDefaultSeed, static_cast<uint32_t>(x),
                                                     static_cast<uint32_t>(y), key) %
                                         span) -
                    range;
                // The lowest byte of the colour goes to the first channel, the next to the second,
                // and so on.
                const int32_t base = static_cast<int32_t>((colour >> (8 * c)) & 255u);
                p[c] = static_cast<uint8_t>(std::clamp(base + offset, 0, 255));
            }
        }
    }
    return true;
}

// Scatters one feature point in each grid cell and shades pixels that are almost equally far from
// their two nearest points, which traces the borders between the points' regions.
bool crackle_rgb(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, int32_t spacing_style, int32_t depth, int32_t light) {
    if (!detail::valid_raster(src, width, height, src_stride, 3) ||
        !detail::valid_raster(dst, width, height, dst_stride, 3))
        return false;
    // Cells measure 16 to 112 pixels, in steps of 8.
    const int32_t cell = 16 + 8 * std::clamp(spacing_style, 0, 12);
    const double strength = std::clamp(depth, 0, 100) * 0.01;
    const double crack_width = 1.5;
    const uint32_t seed = noise::kDefaultSeed ^ 0xC4AC1Eu;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + detail::offset(y, src_stride);
        uint8_t* d = dst + detail::offset(y, dst_stride);
        const int32_t gy = y / cell;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t gx = x / cell;
            // The two nearest feature points among the 3 x 3 cells around.
            double f1 = 1e300, f2 = 1e300;
            for (int32_t j = gy - 1; j <= gy + 1; ++j)
                for (int32_t i = gx - 1; i <= gx + 1; ++i) {
                    // Along the top and left edges i or j is -1. The cast wraps it to a large
                    // unsigned key, which still names one fixed cell, so the pattern carries on
                    // past the border.
                    const uint32_t ui = static_cast<uint32_t>(i), uj = static_cast<uint32_t>(j);
                    const double fx = (i + noise::unit(noise::hash(seed, ui, uj, 1))) * cell;
                    const double fy = (j + noise::unit(noise::hash(seed, ui, uj, 2))) * cell;
                    const double ddx = fx - (x + 0.5), ddy = fy - (y + 0.5);
                    const double dd = ddx * ddx + ddy * ddy;
                    // Squared distances are enough for ranking, so the roots wait until after the
                    // search. A new nearest point pushes the former one into second place, which
                    // keeps f1 <= f2.
                    if (dd < f1) {
                        f2 = f1;
                        f1 = dd;
                    } else if (dd < f2) {
                        f2 = dd;
                    }
                }
            // Near the border of two cells F2 - F1 is small: that is the crack.
            const double gap = std::sqrt(f2) - std::sqrt(f1);
            // The shading fades linearly over 1.5 pixels of difference: a gap of 0 gives the full
            // strength, 0.75 gives half of it.
            const double crack = gap < crack_width ? (1.0 - gap / crack_width) * strength : 0.0;
            // Fixed point with 256 as one. At k = 128 a value of 200 becomes 100 when darkening,
            // or 200 + 27 = 227 when lightening; k = 256 reaches exactly 0 or 255.
            const uint32_t k = static_cast<uint32_t>(crack * 256.0);
            for (int32_t c = 0; c < 3; ++c) {
                const uint32_t v = s[x * 3 + c];
                d[x * 3 + c] = static_cast<uint8_t>(light ? v + (((255u - v) * k) >> 8) : v - ((v * k) >> 8));
            }
        }
    }
    return true;
}

// Places at most one mark per 5 x 5 cell, either a hatch stroke or a loop. Both rasters are packed
// with no padding, and they must not overlap because the page is whitened first.
bool scribble(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t style,
              int32_t coloured, int32_t density) {
    if (width <= 0 || !detail::valid_raster(src, width, height, width * 3, 3) ||
        !detail::valid_raster(dst, width, height, width * 3, 3))
        return false;
    const int32_t stride = width * 3;
    fill_white(dst, width, height, stride);
    const double chance = std::clamp(density, 0, 100) * 0.01;
    constexpr int32_t kCell = 5;
    constexpr double kLength = 6.0;
    const uint32_t seed = noise::kDefaultSeed ^ 0x5C21B1Eu;
    for (int32_t cy = 0; cy < height; cy += kCell)
        for (int32_t cx = 0; cx < width; cx += kCell) {
            const uint32_t hx = static_cast<uint32_t>(cx), hy = static_cast<uint32_t>(cy);
            const int32_t x =
                std::min(width - 1, cx + static_cast<int32_t>(noise::hash(seed, hx, hy, 1) % kCell));
            const int32_t y =
                std::min(height - 1, cy + static_cast<int32_t>(noise::hash(seed, hx, hy, 2) % kCell));
            const uint8_t* p = src + detail::offset(y, stride) + static_cast<std::size_t>(x) * 3;
            const double dark = (255.0 - luma(p)) / 255.0;
            // Squaring the darkness thins the marks quickly in light areas: at density 100,
            // darkness 0.9 keeps 81 percent of them and 0.5 only 25.
            if (noise::unit(noise::hash(seed, hx, hy, 3)) >= dark * dark * chance) continue;
            const uint8_t black[3] = {0, 0, 0};
            const uint8_t* ink = coloured ? p : black;
            if (style == 0) {
                // Hatching runs along the tones, across the brightness gradient.
                auto at = [&](int32_t ax, int32_t ay) {
                    return static_cast<double>(luma(src + detail::offset(repeat_edge(ay, height), stride) +
                                                    static_cast<std::size_t>(repeat_edge(ax, width)) * 3));
                };
                // Central differences of brightness; repeat_edge supplies usable coordinates when
                // the mark sits on the border.
                const double gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
                const double g2 = gx * gx + gy * gy;
                double ux, uy;
                // Below a difference of about 2 levels the gradient gives no dependable direction,
                // and at zero the division would fail. Such flat spots take one of the 16 table
                // directions by hash.
                if (g2 > 4.0) {
                    const double g = std::sqrt(g2);
                    // A quarter turn of the gradient, scaled to length 1. Brightness rising to the
                    // right, gx = 30 and gy = 0, gives (0, 1), a vertical stroke.
                    ux = -gy / g;
                    uy = gx / g;
                } else {
                    const uint32_t k = noise::hash(seed, hx, hy, 4) & 15u;
                    ux = kCircle[k][0];
                    uy = kCircle[k][1];
                }
                // This is half the stroke, laid off both ways from the point: 9 pixels for black,
                // 6 at darkness 0.5.
                const double len = kLength * (0.5 + dark);
                ink_line(dst, width, height, stride, x - ux * len, y - uy * len, x + ux * len, y + uy * len,
                         ink);
            } else {
                // A loose loop: a circle of 16 chords with a jittered radius.
                const double rad = 2.0 + 3.0 * noise::unit(noise::hash(seed, hx, hy, 5));
                for (int32_t k = 0; k < 16; ++k) {
                    // The mask wraps 16 to 0, so the last chord returns to the starting point.
                    const int32_t n = (k + 1) & 15;
                    ink_line(dst, width, height, stride, x + kCircle[k][0] * rad, y + kCircle[k][1] * rad,
                             x + kCircle[n][0] * rad, y + kCircle[n][1] * rad, ink);
                }
            }
        }
    return true;
}

// Lightens or darkens a band of `width` pixels along the four sides in place, each side with its
// own shade. A width of 0 succeeds without touching the picture; a negative one is refused.
bool shade_bevel_edge(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, int32_t width, int32_t profile,
                      int32_t flags, int32_t top, int32_t left, int32_t bottom, int32_t right,
                      int32_t strength) {
    (void)flags;
    if (!detail::valid_raster(pixels, w, h, stride, 3) || width < 0) return false;
    if (width == 0) return true;
    // The order top, left, bottom, right must match dist below, since one index selects from both.
    const int32_t shades[4] = {std::clamp(top, 0, 255), std::clamp(left, 0, 255), std::clamp(bottom, 0, 255),
                               std::clamp(right, 0, 255)};
    const double gain = std::clamp(strength, 0, 1000) * 0.01;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = pixels + detail::offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += 3) {
            const int32_t dist[4] = {y, x, h - 1 - y, w - 1 - x};
            int32_t side = 0;
            // Picking the nearest side mitres the corners along the diagonals. The strict
            // comparison gives ties to the earlier entry, so the top-left corner pixel belongs to
            // the top.
            for (int32_t k = 1; k < 4; ++k)
                if (dist[k] < dist[side]) side = k;
            const int32_t d = dist[side];
            if (d >= width) continue;
            const double depth = static_cast<double>(d) / width;  // 0 at the rim, 1 at the inner edge
            double fall = 1.0;
            // With width 4 and d = 2 the depth is 0.5: profile 1 gives 0.5, profile 2 and above
            // 0.75, and the others stay at 1.
            if (profile == 1)
                fall = 1.0 - depth;
            else if (profile >= 2)
                fall = 1.0 - depth * depth;
            // Shade 127 is neutral, higher values lighten and lower ones darken. Shade 191 at
            // strength 100 on an even profile gives 0.5, which takes a pixel of 100 to 177.5 and
            // then 178.
            double amount = (shades[side] - 127) / 128.0 * gain * fall;
            // The gain can reach 10, so without this limit the blend below could leave 0..255 and
            // wrap in the cast.
            amount = std::clamp(amount, -1.0, 1.0);
            for (int32_t c = 0; c < 3; ++c) {
                const double v = amount >= 0 ? p[c] + (255 - p[c]) * amount : p[c] + p[c] * amount;
                p[c] = static_cast<uint8_t>(v + 0.5);
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
