// Quadrilateral warps of the premultiplied source into the destination:
// refresh; premultiply S; fill D with (R, G, B, 0); map the whole picture onto
// the destination quadrilateral; when that succeeds, unpremultiply D and
// store D. At every slider's middle each a() is 0 and the picture maps onto
// itself.
#include "filters/effects/effect_registry.h"
#include "layers/pixel_exchange.h"
#include "platform/imaging/polygon_warp.h"

namespace vel {
namespace {

namespace im = imaging;
using Quad = im::QuadPoint[4];

inline int32_t t(double v) {
    return static_cast<int32_t>(v);
}
// a(p, n) = t((50 - p)(n 0.01)): how far a corner moves in, 0 at p = 50.
inline int32_t a(float p, int32_t n) {
    return t((50 - p) * (n * 0.01));
}

void warp(EffectRun& fx, const Quad& dst) {
    const int32_t w = fx.w, h = fx.h;
    fx.refresh();
    fx.premultiply(fx.S);
    const uint8_t clear[4] = {static_cast<uint8_t>(fx.a.r), static_cast<uint8_t>(fx.a.g),
                              static_cast<uint8_t>(fx.a.b), 0};
    clear_rgba32(fx.D, fx.stride, w, h, clear);
    const Quad src = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
    if (im::polygon_warp(fx.S, w, h, fx.stride, fx.D, w, h, fx.stride, &src[0], &src[1], &src[2], &src[3],
                         &dst[0], &dst[1], &dst[2], &dst[3], 32, 0, 0, 2)) {
        fx.unpremultiply(fx.D);
        fx.store(fx.D);
    }
}

void perspective(EffectRun& fx) {
    const int32_t w = fx.w, h = fx.h;
    const float p1 = fx.p(1), p2 = fx.p(2), p3 = fx.p(3), p4 = fx.p(4);
    const Quad d = {{a(p4, w), h - 1 - a(p1, h)},
                    {a(p2, w), a(p1, h)},
                    {w - 1 - a(p2, w), a(p3, h)},
                    {w - 1 - a(p4, w), h - 1 - a(p3, h)}};
    warp(fx, d);
}

void warp_corners(EffectRun& fx) {
    const int32_t w = fx.w, h = fx.h;
    const float p1 = fx.p(1), p2 = fx.p(2), p3 = fx.p(3), p4 = fx.p(4);
    const Quad d = {{a(p1, w), h - 1 - a(p1, h)},
                    {a(p2, w), a(p2, h)},
                    {w - 1 - a(p3, w), a(p3, h)},
                    {w - 1 - a(p4, w), h - 1 - a(p4, h)}};
    warp(fx, d);
}

void stretch(EffectRun& fx) {
    const int32_t w = fx.w, h = fx.h;
    const float p1 = fx.p(1), p2 = fx.p(2);
    const Quad d = {{a(p1, w), h - 1 - a(p2, h)},
                    {a(p1, w), a(p2, h)},
                    {w - 1 - a(p1, w), a(p2, h)},
                    {w - 1 - a(p1, w), h - 1 - a(p2, h)}};
    warp(fx, d);
}

// The left edge at L = t(w (p2 0.01)), the right at w - 1 - E, E = t(w ((100 - p4) 0.01)).
void vertical_pivot(EffectRun& fx) {
    const int32_t w = fx.w, h = fx.h;
    const float p1 = fx.p(1), p2 = fx.p(2), p3 = fx.p(3), p4 = fx.p(4);
    const int32_t L = t(w * (p2 * 0.01)), E = t(w * ((100 - p4) * 0.01));
    const Quad d = {
        {L, h - 1 - a(p1, h)}, {L, a(p1, h)}, {w - 1 - E, a(p3, h)}, {w - 1 - E, h - 1 - a(p3, h)}};
    warp(fx, d);
}

// The top edge at T = t(h (p2 0.01)), the bottom at h - 1 - E', E' = t(h ((100 - p4) 0.01)).
void horizontal_pivot(EffectRun& fx) {
    const int32_t w = fx.w, h = fx.h;
    const float p1 = fx.p(1), p2 = fx.p(2), p3 = fx.p(3), p4 = fx.p(4);
    const int32_t T = t(h * (p2 * 0.01)), E = t(h * ((100 - p4) * 0.01));
    const Quad d = {
        {a(p3, w), h - 1 - E}, {a(p1, w), T}, {w - 1 - a(p1, w), T}, {w - 1 - a(p3, w), h - 1 - E}};
    warp(fx, d);
}

void skew(EffectRun& fx) {
    const int32_t w = fx.w, h = fx.h;
    const float p1 = fx.p(1), p2 = fx.p(2), p3 = fx.p(3), p4 = fx.p(4);
    const Quad d = {{-a(p4, w), h - 1 + a(p1, h)},
                    {-a(p2, w), a(p1, h)},
                    {w - 1 - a(p2, w), a(p3, h)},
                    {w - 1 - a(p4, w), h - 1 + a(p3, h)}};
    warp(fx, d);
}

constexpr EffectRow kRows[] = {
    {"Perspective", perspective},
    {"Warp", warp_corners},
    {"Stretch", stretch},
    {"Vertical Pivot", vertical_pivot},
    {"Horizontal Pivot", horizontal_pivot},
    {"Skew", skew},
};

}  // namespace

std::span<const EffectRow> warp_effects() {
    return kRows;
}

}  // namespace vel
