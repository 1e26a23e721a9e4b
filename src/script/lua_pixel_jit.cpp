// On LuaJIT the pixel functions are defined again in Lua over the foreign-
// function interface, so that the compiler turns a script's pixel loop into
// machine code instead of leaving the interpreter for every call. The Lua
// side only applies the common rules (Lua's number conversion, truncation
// toward zero, the canvas bounds, the read buffer) and calls the same pixel
// kernels as the classic functions; on Lua 5.1 the chunk returns at once and
// the classic functions stay.
#include <cstddef>

#include "core/engine.h"
#include "script/lua_filter.h"
#include "script/lua_pixel_kernels.h"

namespace vel {
namespace {

constexpr const char kCompiledPixels[] = R"lua(
if not jit or not package.preload.ffi then return end
local ffi = require("ffi")
local args = {...}
local u8p = ffi.typeof("uint8_t*")
local reader_t = ffi.typeof("void (*)(const uint8_t*, double*)")
local writer_t = ffi.typeof("void (*)(uint8_t*, const double*)")
local S, D, single = ffi.cast(u8p, args[1]), ffi.cast(u8p, args[2]), ffi.cast(u8p, args[3])
local W, H = width, height
local floor, tonumber, type = math.floor, tonumber, type
local out = ffi.new("double[4]")
local v = ffi.new("double[4]")
local outside = ffi.new("uint8_t[4]")

-- A missing or non-numeric argument reads as 0.
local function num(x)
  if type(x) == "number" then return x end
  return tonumber(x) or 0
end

-- The byte offset of (x, y) truncated toward zero, or nil off the canvas.
local function at(x, y)
  x, y = num(x), num(y)
  if x > -1 and x < W and y > -1 and y < H then
    if x < 0 then x = 0 else x = floor(x) end
    if y < 0 then y = 0 else y = floor(y) end
    return (y * W + x) * 4
  end
end

local function source(o)
  if not o then return outside end
  if single[0] ~= 0 then return D + o end
  return S + o
end

local readers = {
  [1] = function(f) return function(x, y) f(source(at(x, y)), out) return out[0] end end,
  [3] = function(f) return function(x, y) f(source(at(x, y)), out) return out[0], out[1], out[2] end end,
  [4] = function(f)
    return function(x, y) f(source(at(x, y)), out) return out[0], out[1], out[2], out[3] end
  end,
}
local writers = {
  [1] = function(f)
    return function(x, y, a) local o = at(x, y) if o then v[0] = num(a) f(D + o, v) end end
  end,
  [3] = function(f)
    return function(x, y, a, b, c)
      local o = at(x, y)
      if o then v[0], v[1], v[2] = num(a), num(b), num(c) f(D + o, v) end
    end
  end,
  [4] = function(f)
    return function(x, y, a, b, c, d)
      local o = at(x, y)
      if o then v[0], v[1], v[2], v[3] = num(a), num(b), num(c), num(d) f(D + o, v) end
    end
  end,
}

local names = {"get_value", 1, "get_rgb", 3, "get_alpha", 1, "get_rgba", 4,
               "get_hsv", 3, "get_hsl", 3, "get_lab", 3, "get_cmyk", 4,
               "set_value", 1, "set_rgb", 3, "set_alpha", 1, "set_rgba", 4,
               "set_hsv", 3, "set_hsl", 3, "set_lab", 3, "set_cmyk", 4}
local made = {}
for i = 1, #names, 2 do
  local k = (i + 1) / 2
  local kernel = args[3 + k]
  if k <= 8 then
    made[names[i]] = readers[names[i + 1]](ffi.cast(reader_t, kernel))
  else
    made[names[i]] = writers[names[i + 1]](ffi.cast(writer_t, kernel))
  end
end
for name, f in pairs(made) do _G[name] = f end
)lua";

}  // namespace

void install_compiled_pixel_functions(platform::lua::Machine* machine, LuaRun& run) {
    using namespace pixel_kernels;
    const PixelReader readers[] = {value_of, rgb_of, alpha_of, rgba_of, hsv_of, hsl_of, lab_of, cmyk_of};
    const PixelWriter writers[] = {set_value, set_rgb, set_alpha, set_rgba,
                                   set_hsv,   set_hsl, set_lab,   set_cmyk};
    const void* pointers[3 + 16] = {run.src, run.dst, &run.engine->script.single_buffer};
    for (std::size_t i = 0; i < 8; ++i) {
        pointers[3 + i] = reinterpret_cast<const void*>(readers[i]);
        pointers[11 + i] = reinterpret_cast<const void*>(writers[i]);
    }
    platform::lua::run_chunk(machine, kCompiledPixels, pointers, 3 + 16);
}

}  // namespace vel
