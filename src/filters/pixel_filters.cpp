// The per-pixel built-in filters: single passes over the canvas that allocate
// nothing per pixel ("Vignette" takes its two grey planes once per run, and
// "Adjust Lab" a colour cache per band of rows). A pixel's result depends on
// that pixel alone (or, for "Bas Relief", on the read buffer), so the rows go
// in bands across the threads the host allows.
#include <algorithm>

#include "core/row_bands.h"
#include "filters/builtin_filters.h"
#include "filters/color_models.h"
#include "filters/filter_pixels.h"
#include "platform/heap.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/draw.h"

namespace vel {

using filter_detail::Pixels;

namespace {

constexpr int64_t kMinFilterRows = 16;

// Runs pixel(x, y) over every pixel of the canvas, the rows in bands.
template <class PixelFn>
void each_pixel(const FilterContext& ctx, const Pixels& px, const PixelFn& pixel) {
    for_row_bands(ctx.threads, px.height(), kMinFilterRows, [&](int64_t first, int64_t last) {
        for (int32_t y = static_cast<int32_t>(first); y < last; ++y)
            for (int32_t x = 0; x < px.width(); ++x) pixel(x, y);
    });
}

}  // namespace

void filter_grayscale(FilterContext& ctx) {
    const Pixels px(ctx);
    each_pixel(ctx, px, [&](int32_t x, int32_t y) {
        const int32_t v = px.brightness(x, y);
        px.write_rgb(x, y, v, v, v);
    });
}

void filter_invert(FilterContext& ctx) {
    const Pixels px(ctx);
    each_pixel(ctx, px, [&](int32_t x, int32_t y) {
        const auto c = px.read(x, y);
        px.write_rgb(x, y, 255 - c.r, 255 - c.g, 255 - c.b);
    });
}

void filter_basic_threshold(FilterContext& ctx) {
    const Pixels px(ctx);
    const double limit = ctx.params.sigma[0] * 255;
    each_pixel(ctx, px, [&](int32_t x, int32_t y) {
        const int32_t v = limit > px.brightness(x, y) ? 0 : 255;
        px.write_rgb(x, y, v, v, v);
    });
}

void filter_hyper_contrast(FilterContext& ctx) {
    const Pixels px(ctx);
    int32_t d = trunc_i32((1 - ctx.params.sigma[0]) * 255);
    if (d == 0) d = 1;
    each_pixel(ctx, px, [&](int32_t x, int32_t y) {
        const auto c = px.read(x, y);
        double h, s, l;
        RgbToHsl(c.r, c.g, c.b, h, s, l);
        int32_t out[3];
        const int32_t in[3] = {c.r, c.g, c.b};
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t bright = 255 - ((255 - in[i]) * (255 - in[i])) / d;
            const int32_t dark = (in[i] * in[i]) / d;
            out[i] = trunc_i32(bright * (1 - l) + dark * l);
        }
        px.write_rgb(x, y, out[0], out[1], out[2]);
    });
}

void filter_bas_relief(FilterContext& ctx) {
    const Pixels px(ctx);
    int32_t ox = 0, oy = 0;
    switch (ctx.params.style1) {
        case 0:
            ox = -1;
            break;
        case 1:
            oy = -1;
            break;
        case 2:
            ox = -1, oy = -1;
            break;
        default:
            break;
    }
    const double k = ctx.params.sigma[0];
    // Filtering in place, a row that reads the row above reads it filtered:
    // then the rows keep their order on one thread.
    const bool ordered = px.read_buffer() == px.dst() && oy != 0;
    const int64_t inner = px.height() > 2 ? px.height() - 2 : 0;
    for_row_bands(ordered ? 1 : ctx.threads, inner, kMinFilterRows, [&](int64_t first, int64_t last) {
        for (int32_t y = 1 + static_cast<int32_t>(first); y < 1 + last; ++y)
            for (int32_t x = 1; x < px.width() - 1; ++x) {
                const auto c = px.read(x, y);
                const auto n = px.read(x + ox, y + oy);
                double h, s, l, h2, s2, l2;
                RgbToHsl(c.r, c.g, c.b, h, s, l);
                RgbToHsl(n.r, n.g, n.b, h2, s2, l2);
                if (l > l2)
                    l = l + k * (1 - l);
                else if (l < l2)
                    l = l - k * l;
                if (s > s2)
                    s = s + k * (1 - s);
                else if (s < s2)
                    s = s - k * s;
                l = std::clamp(l, 0.0, 1.0);
                s = std::clamp(s, 0.0, 1.0);
                h = std::clamp(h, 0.0, 359.0);
                uint8_t r, g, b;
                HslToRgb(h, s, l, r, g, b);
                px.write_rgb(x, y, r, g, b);
            }
    });
}

namespace {

// "Adjust Lab" sends every pixel through the same chain of conversions, a
// function of its colour alone; colours met again take the bytes worked out
// before from a direct-mapped cache hashed on the colour, which gives the
// same bits. Its size follows the canvas, up to 2^20 entries.
class LabMemo {
  public:
    explicit LabMemo(std::size_t pixels) {
        while (bits_ < 20 && (std::size_t{1} << bits_) < pixels) ++bits_;
        if (!slots_.allocate(std::size_t{1} << bits_)) return;  // then every pixel is converted afresh
        std::fill(slots_.data(), slots_.data() + (std::size_t{1} << bits_), kEmpty);
    }
    // The slot for the colour `key` (0xBBGGRR), or null without a cache.
    uint64_t* slot(uint32_t key) {
        if (slots_.data() == nullptr) return nullptr;
        return slots_.data() + ((key * 0x9E3779B1u) >> (32 - bits_));
    }
    static bool holds(const uint64_t* s, uint32_t key) { return static_cast<uint32_t>(*s >> 32) == key; }

  private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};  // no colour has all of its top bits set
    HeapBuffer<uint64_t> slots_;
    int32_t bits_ = 8;
};

}  // namespace

void filter_adjust_lab(FilterContext& ctx) {
    const Pixels px(ctx);
    const double dl = (ctx.params.sigma[0] - 0.5) * 200;
    const double da = (ctx.params.sigma[1] - 0.5) * 200;
    const double db = (ctx.params.sigma[2] - 0.5) * 200;
    const auto convert = [&](const filter_detail::Rgba& c) -> uint32_t {
        double X, Y, Z, L, A, B;
        RgbToXyz(c.r, c.g, c.b, X, Y, Z);
        XyzToLab(X, Y, Z, L, A, B);
        L += dl;
        A += da;
        B += db;
        uint8_t r, g, b;
        LabToRgb(L, A, B, r, g, b);
        return r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
    };
    // One cache per band: the bands share nothing they write.
    for_row_bands(ctx.threads, px.height(), kMinFilterRows, [&](int64_t first, int64_t last) {
        LabMemo memo(static_cast<std::size_t>(last - first) *
                     static_cast<std::size_t>(std::max(px.width(), 0)));
        for (int32_t y = static_cast<int32_t>(first); y < last; ++y)
            for (int32_t x = 0; x < px.width(); ++x) {
                const auto c = px.read(x, y);
                const uint32_t key = static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) |
                                     (static_cast<uint32_t>(c.b) << 16);
                uint64_t* s = memo.slot(key);
                uint32_t out;
                if (s != nullptr && LabMemo::holds(s, key)) {
                    out = static_cast<uint32_t>(*s);
                } else {
                    out = convert(c);
                    if (s != nullptr) *s = (static_cast<uint64_t>(key) << 32) | out;
                }
                px.write_rgb(x, y, out & 0xFF, (out >> 8) & 0xFF, out >> 16);
            }
    });
}

void filter_vignette(FilterContext& ctx) {
    const Pixels px(ctx);
    const FilterParams& p = ctx.params;
    const int32_t w = px.width(), h = px.height();
    if (w <= 0 || h <= 0) return;
    const std::size_t plane_bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    HeapBuffer<uint8_t> P, Q;
    if (!P.allocate(plane_bytes) || !Q.allocate(plane_bytes)) return;  // both freed on the way out

    int32_t v = 255;
    if (p.flag[2] != 0) {
        std::fill(P.data(), P.data() + plane_bytes, uint8_t{0});
        v = p.flag[2] == 1 ? trunc_i32(p.sigma[5] * 255) : 255;
    } else {
        std::fill(P.data(), P.data() + plane_bytes, static_cast<uint8_t>(trunc_i32(255 - p.sigma[5] * 255)));
    }
    const int32_t rx = std::max(2, trunc_i32(w * p.sigma[4]));
    const int32_t ry = std::max(2, trunc_i32(p.sigma[4] * h));
    const int32_t cx = w / 2, cy = h / 2;
    double radius = p.sigma[3] * 50;
    if (radius == 0) radius = 0.1;
    const uint32_t colour = static_cast<uint8_t>(v);
    if (p.flag[3] != 0) {
        const imaging::PixelRect rect{std::max(0, cx - rx), std::max(0, cy - ry), std::min(w - 1, cx + rx),
                                      std::min(h - 1, cy + ry)};
        imaging::fill_solid_rect(P.data(), w, h, 1, w, rect, colour);
    } else {
        imaging::fill_ellipse(P.data(), w, h, 1, w, colour, cx, cy, rx, ry, 1.0);
    }
    // Without the blurred plane there is nothing to weigh the pixels by.
    if (!imaging::gaussian_blur(P.data(), w, h, 1, w, Q.data(), w, radius, 15)) return;

    const double s1 = p.sigma[0] == 0 ? 0.001 : p.sigma[0];
    const double s2 = p.sigma[1], s3 = p.sigma[2];
    const uint8_t* q = Q.data();
    each_pixel(ctx, px, [&](int32_t x, int32_t y) {
        float m = static_cast<float>(q[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x]) *
                  (1.0f / 255.0f);
        const auto c = px.read(x, y);
        double red = c.r * (1.0 / 255), green = c.g * (1.0 / 255), blue = c.b * (1.0 / 255),
               alpha = c.a * (1.0 / 255);
        if (p.flag[2] == 1) m = 1 - m;
        if (p.flag[1] == 1) alpha = m;
        if (p.flag[0] == 1) {
            red = m * red + (1 - m) * s1;
            green = m * green + (1 - m) * s2;
            blue = m * blue + (1 - m) * s3;
        }
        px.write_normalised(x, y, red, green, blue, alpha);
    });
}

}  // namespace vel
