// The user's script filter.
#include "filters/effects/effect_registry.h"
#include "script/lua_filter.h"

namespace vel {
namespace {

// refresh; the Lua filter run on the script at the path, with every slider,
// style and flag.
void lua_filter(EffectRun& fx) {
    fx.refresh();
    LuaFilterArgs args;
    args.path = fx.a.path;
    for (int k = 1; k <= 6; ++k) {
        args.slider[k - 1] = fx.s(k);
        args.flag[k - 1] = static_cast<uint8_t>(fx.f(k));
    }
    args.style1 = fx.a.style1;
    args.style2 = fx.a.style2;
    run_lua_filter(fx.e, args);
}

constexpr EffectRow kRows[] = {
    {"Lua Filter", lua_filter},
};

}  // namespace

std::span<const EffectRow> script_filter_effects() {
    return kRows;
}

}  // namespace vel
