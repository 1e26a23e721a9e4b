// Lua filter scripts: a script reads the source processing buffer, writes the
// destination buffer, and the result is loaded into the current layer through
// the mask. The script runs with the full standard libraries: it is the
// user's own code, run on the user's behalf.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/lua/lua_vm.h"

namespace vel {

struct Engine;

// What every engine function of one run reaches.
struct LuaRun {
    Engine* engine;
    uint8_t* src;  // IPLSrcBuffer32
    uint8_t* dst;  // IPLDstBuffer32
    int32_t width;
    int32_t height;
};

struct LuaFilterArgs {
    const char* path = nullptr;
    int32_t slider[6] = {};
    int32_t style1 = 0, style2 = 0;
    uint8_t flag[6] = {};
};

// One run of the script at `args.path` over the processing buffers; nothing
// happens when either RGBA32 buffer is absent. Load and run errors are shown
// in a "Lua Script Error" box; what earlier flushes and merges stored stays.
void run_lua_filter(Engine& e, const LuaFilterArgs& args);

// The functions a script can call, in registration order.
const platform::lua::FunctionRow* lua_functions(std::size_t& count);

// The rows of each family, in their registration order.
extern const platform::lua::FunctionRow kPixelFunctions[];
extern const std::size_t kPixelFunctionCount;
extern const platform::lua::FunctionRow kRuntimeFunctions[];
extern const std::size_t kRuntimeFunctionCount;
extern const platform::lua::FunctionRow kPaintFunctions[];
extern const std::size_t kPaintFunctionCount;
extern const platform::lua::FunctionRow kDebugFunctions[];
extern const std::size_t kDebugFunctionCount;

// On LuaJIT, replaces the pixel functions with compiled ones over the same
// kernels; on Lua 5.1 nothing changes.
void install_compiled_pixel_functions(platform::lua::Machine* machine, LuaRun& run);

// Closes a paint script left open, without its end record.
void close_paint_script(Engine& e);

}  // namespace vel
