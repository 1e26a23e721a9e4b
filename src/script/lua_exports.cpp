// The Lua filter export.
#include "core/engine.h"
#include "script/lua_filter.h"
#include "velcore.h"

using namespace vel;

// Flags arrive as bytes in 32-bit slots: only the low byte counts.
extern "C" VEL_API void VEL_LuaFilterRun(const char* path, int32_t slider1, int32_t slider2, int32_t slider3,
                                         int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1,
                                         int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3,
                                         int32_t flag4, int32_t flag5, int32_t flag6) {
    LuaFilterArgs a;
    a.path = path;
    // Sliders and styles are passed on unscaled; make_globals converts them to the values the
    // script sees.
    const int32_t sliders[6] = {slider1, slider2, slider3, slider4, slider5, slider6};
    const int32_t flags[6] = {flag1, flag2, flag3, flag4, flag5, flag6};
    for (int i = 0; i < 6; ++i) {
        a.slider[i] = sliders[i];
        // The cast keeps the low byte: 0x100 becomes 0 and 0x101 becomes 1.
        a.flag[i] = static_cast<uint8_t>(flags[i]);
    }
    a.style1 = style1;
    a.style2 = style2;
    // Nothing is returned to the caller; a script that fails is reported in a message box by
    // run_lua_filter.
    run_lua_filter(engine(), a);
}
