// The built-in filters that look at neighbouring pixels: the two in-place
// eight-sweep smoothers, the two selective blurs and the line-art cleaner.
#include <cstdlib>
#include <cstring>

#include "filters/builtin_filters.h"
#include "filters/filter_pixels.h"

namespace vel {

using filter_detail::Pixels;
using filter_detail::Rgba;

namespace {

// Writes the blend t((1 - e) c0 + e c1) of two pixels at (x, y).
void write_blend(const Pixels& px, int32_t x, int32_t y, const Rgba& c0, const Rgba& c1, double e) {
    px.write_rgba(x, y, trunc_i32((1 - e) * c0.r + e * c1.r), trunc_i32((1 - e) * c0.g + e * c1.g),
                  trunc_i32((1 - e) * c0.b + e * c1.b), trunc_i32((1 - e) * c0.a + e * c1.a));
}

// One sweep: rows outer, columns inner, each running towards its direction
// and stopping one short of the far edge. `visit(x, y)` sees the writes of
// every earlier visit, since the smoothers read and write the same buffer.
template <class Visit>
void sweep(int32_t w, int32_t h, int32_t dx, int32_t dy, Visit&& visit) {
    if (w < 2 || h < 2) return;
    const int32_t y_first = dy > 0 ? 0 : h - 1, y_last = dy > 0 ? h - 2 : 1;
    const int32_t x_first = dx > 0 ? 0 : w - 1, x_last = dx > 0 ? w - 2 : 1;
    for (int32_t y = y_first;; y += dy) {
        for (int32_t x = x_first;; x += dx) {
            visit(x, y);
            if (x == x_last) break;
        }
        if (y == y_last) break;
    }
}

// The eight sweeps in their fixed order: four horizontal ones (the pair is a
// pixel and its neighbour along the row) and then four vertical ones (its
// neighbour along the column). `step(x0, y0, x1, y1, x2, y2)` gets the pixel,
// the neighbour the blend is written to, and the diagonal third pixel.
template <class Step>
void eight_sweeps(int32_t w, int32_t h, Step&& step) {
    static constexpr int32_t kDirections[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (const auto& d : kDirections)
        sweep(w, h, d[0], d[1], [&](int32_t x, int32_t y) { step(x, y, x + d[0], y, x + d[0], y + d[1]); });
    for (const auto& d : kDirections)
        sweep(w, h, d[0], d[1], [&](int32_t x, int32_t y) { step(x, y, x, y + d[1], x + d[0], y + d[1]); });
}

}  // namespace

void filter_anti_alias(FilterContext& ctx) {
    ctx.params.from_destination = 1;  // in place on the destination
    const Pixels px(ctx);
    const double e1 = ctx.params.sigma[0], e2 = ctx.params.sigma[1];
    const double down = (1 - ctx.params.sigma[2]) * 255, up = (1 - ctx.params.sigma[3]) * 255;
    eight_sweeps(px.width(), px.height(),
                 [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
                     const int32_t b0 = px.brightness(x0, y0), b1 = px.brightness(x1, y1);
                     if (down < b0 - b1) {
                         if (b0 - px.brightness(x2, y2) <= 0)
                             write_blend(px, x1, y1, px.read(x0, y0), px.read(x1, y1), e1);
                     } else if (up < b1 - b0) {
                         if (px.brightness(x2, y2) - b0 <= 0)
                             write_blend(px, x1, y1, px.read(x0, y0), px.read(x1, y1), e2);
                     }
                 });
}

void filter_value_blur(FilterContext& ctx) {
    ctx.params.from_destination = 1;
    const Pixels px(ctx);
    const double e1 = ctx.params.sigma[0], e2 = ctx.params.sigma[1];
    eight_sweeps(px.width(), px.height(),
                 [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, int32_t) {
                     const int32_t b0 = px.brightness(x0, y0), b1 = px.brightness(x1, y1);
                     if (b0 - b1 > 2)
                         write_blend(px, x1, y1, px.read(x0, y0), px.read(x1, y1), e1);
                     else if (b1 - b0 > 2)
                         write_blend(px, x1, y1, px.read(x0, y0), px.read(x1, y1), e2);
                 });
}

void filter_adaptive_blur(FilterContext& ctx) {
    const Pixels px(ctx);
    const double t = (1 - ctx.params.sigma[0]) * 255;
    for (int32_t y = 1; y < px.height() - 1; ++y)
        for (int32_t x = 1; x < px.width() - 1; ++x) {
            const int32_t nx[4] = {x - 1, x + 1, x, x};
            const int32_t ny[4] = {y, y, y - 1, y + 1};
            const int32_t v = px.brightness(x, y);
            int32_t kind = 0;
            for (int32_t i = 0; i < 4 && kind == 0; ++i) {
                const int32_t n = px.brightness(nx[i], ny[i]);
                if (v - n > t)
                    kind = 1;
                else if (n - v > t)
                    kind = 2;
            }
            if (kind == 0) continue;
            const double e = kind == 1 ? ctx.params.sigma[1] : ctx.params.sigma[2];
            const Rgba c = px.read(x, y);
            const Rgba n[4] = {px.read(nx[0], ny[0]), px.read(nx[1], ny[1]), px.read(nx[2], ny[2]),
                               px.read(nx[3], ny[3])};
            auto channel = [&](int32_t Rgba::*field) {
                const int32_t base = trunc_i32((1 - e) * (c.*field));
                int32_t acc = 0;
                for (const Rgba& nb : n) acc = trunc_i32(base + (e * (nb.*field) + acc));
                return acc / 4;
            };
            px.write_rgba(x, y, channel(&Rgba::r), channel(&Rgba::g), channel(&Rgba::b), channel(&Rgba::a));
        }
}

namespace {

// t(S / 9) of the nine brightness values around (x, y).
int32_t mean_brightness(const Pixels& px, int32_t x, int32_t y) {
    int32_t sum = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) sum += px.brightness(x + dx, y + dy);
    return sum / 9;
}

}  // namespace

void filter_detail_blur(FilterContext& ctx) {
    const Pixels px(ctx);
    const double t = ctx.params.sigma[0] * 255;
    for (int32_t y = 1; y < px.height() - 1; ++y)
        for (int32_t x = 1; x < px.width() - 1; ++x) {
            if (!(std::abs(px.brightness(x, y) - mean_brightness(px, x, y)) > t)) continue;
            int32_t sr = 0, sg = 0, sb = 0, sa = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const Rgba c = px.read(x + dx, y + dy);
                    sr += c.r, sg += c.g, sb += c.b, sa += c.a;
                }
            px.write_rgba(x, y, trunc_i32(sr * (1.0 / 9)), trunc_i32(sg * (1.0 / 9)),
                          trunc_i32(sb * (1.0 / 9)), trunc_i32(sa * (1.0 / 9)));
        }
}

void filter_line_art_cleaner(FilterContext& ctx) {
    const double limit = ctx.params.sigma[0] * 255;
    {
        const Pixels px(ctx);
        for (int32_t y = 0; y < px.height(); ++y)
            for (int32_t x = 0; x < px.width(); ++x) {
                const int32_t v = px.brightness(x, y) < limit ? 0 : 255;
                px.write_rgb(x, y, v, v, v);
            }
    }
    if (ctx.store_destination) ctx.store_destination(ctx.user, ctx.dst);
    const std::size_t bytes =
        static_cast<std::size_t>(ctx.params.width) * static_cast<std::size_t>(ctx.params.height) * 4;
    if (bytes) std::memmove(ctx.src, ctx.dst, bytes);
    // Speck removal reads only the thresholded copy, now in the source buffer.
    ctx.params.from_destination = 0;
    const Pixels px(ctx);
    const double lift = ctx.params.sigma[1] * 255;
    for (int32_t y = 1; y < px.height() - 1; ++y)
        for (int32_t x = 1; x < px.width() - 1; ++x) {
            const int32_t v = px.brightness(x, y);
            if (v < limit && mean_brightness(px, x, y) - lift > v) px.write_rgb(x, y, 255, 255, 255);
        }
}

}  // namespace vel
