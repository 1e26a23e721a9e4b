// Effects through a grey plane, stored through D24 with the layer's alpha
// kept; each step runs only when the one before it succeeded.
#include "filters/effects/effect_registry.h"

namespace vel {
namespace {

// grey8(S without a refresh) -> g; grey3(g) -> D24; store D24.
void grayscale(EffectRun& fx) {
    const uint8_t* g = fx.grey8(fx.S, 4);
    if (g && fx.grey3(g, fx.D24())) fx.store24(fx.D24());
}

constexpr EffectRow kRows[] = {
    {"Grayscale", grayscale},
};

}  // namespace

std::span<const EffectRow> grey_plane_effects() {
    return kRows;
}

}  // namespace vel
