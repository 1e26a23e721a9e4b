// Effects through a grey plane, stored through D24 with the layer's alpha
// kept; each step runs only when the one before it succeeded.
#include <cstddef>

#include "filters/effects/effect_registry.h"
#include "platform/imaging/grey_effects.h"

namespace vel {
namespace {

namespace im = imaging;

inline int32_t t(double v) {
    return static_cast<int32_t>(v);
}

// grey3(e) -> D24; store D24.
void store_plane(EffectRun& fx, const uint8_t* e) {
    if (fx.grey3(e, fx.D24())) fx.store24(fx.D24());
}

uint8_t* new_plane(EffectRun& fx) {
    return fx.scratch(static_cast<std::size_t>(fx.w) * static_cast<std::size_t>(fx.h));
}

// grey8(S without a refresh) -> g; grey3(g) -> D24; store D24.
void grayscale(EffectRun& fx) {
    const uint8_t* g = fx.grey8(fx.S, 4);
    if (g) store_plane(fx, g);
}

// grey8(S24) -> g; the relief of g lights S24 into D24; store D24. The light's
// azimuth and elevation are held in single precision.
void emboss(EffectRun& fx) {
    const uint8_t* g = fx.grey8(fx.S24(), 3);
    if (!g) return;
    const float az = static_cast<float>(fx.p(1) * 3.6 * (1 / 360.0) * 6.28);
    const float el = static_cast<float>(fx.p(2) * 3.6 * (1 / 360.0) * 3.14);
    const int32_t w3 = fx.w * 3;
    if (im::emboss_rgb(g, fx.w, fx.h, fx.w, az, el, t(fx.p(3) * 0.5), fx.S24(), w3, fx.D24(), w3))
        fx.store24(fx.D24());
}

// grey8(S24) -> g; Canny edges of g into e; grey3(e) -> D24; store D24.
void edge2(EffectRun& fx) {
    const uint8_t* g = fx.grey8(fx.S24(), 3);
    uint8_t* e = g ? new_plane(fx) : nullptr;
    if (e && im::canny_edge_detector(g, fx.w, fx.h, e, fx.p(1) * 1.8 * 0.01 + 0.6, fx.p(2) * 0.3 * 0.01 + 0.2,
                                     fx.p(3) * 0.3 * 0.01 * 0.6))
        store_plane(fx, e);
}

// grey8(S without a refresh) -> g; ridges of g into e; grey3(e) -> D24; store D24.
void fingerprint(EffectRun& fx) {
    const uint8_t* g = fx.grey8(fx.S, 4);
    uint8_t* e = g ? new_plane(fx) : nullptr;
    if (e && im::fingerprint(g, fx.w, fx.h, fx.w, e, fx.w, t(fx.p(1)), t(fx.p(2) * 0.1), fx.f(1)))
        store_plane(fx, e);
}

void hugo_noise(EffectRun& fx) {
    uint8_t* e = new_plane(fx);
    if (im::generate_hugo_noise(e, fx.w, fx.h, fx.w, t(fx.p(1) * 0.04 + 2), 10 - fx.p(2) * 0.1,
                                1 - fx.p(3) * 0.01))
        store_plane(fx, e);
}

void perlin_noise(EffectRun& fx) {
    uint8_t* e = new_plane(fx);
    if (im::generate_perlin_noise(e, fx.w, fx.h, fx.w, 1 - fx.p(1) * 0.01)) store_plane(fx, e);
}

constexpr EffectRow kRows[] = {
    {"Grayscale", grayscale},     {"Emboss", emboss},         {"Edge2", edge2},
    {"Fingerprint", fingerprint}, {"Hugo Noise", hugo_noise}, {"Perlin Noise", perlin_noise},
};

}  // namespace

std::span<const EffectRow> grey_plane_effects() {
    return kRows;
}

}  // namespace vel
