// The run-time functions of filter scripts: committing what was written,
// merging it through the compositor, the buffer mode, progress, messages, the
// Escape key, bit operations on signed 32-bit values and debugger output.
#include <cmath>
#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "filters/processing_buffers.h"
#include "paint/alpha_utilities.h"
#include "platform/os/dialog_hooks.h"
#include "platform/number_format.h"
#include "script/lua_filter.h"

namespace vel {
namespace {

namespace lua = platform::lua;
using lua::Args;

LuaRun& run_of(void* context) {
    return *static_cast<LuaRun*>(context);
}

std::size_t buffer_bytes(const LuaRun& run) {
    return static_cast<std::size_t>(run.width) * static_cast<std::size_t>(run.height) * 4;
}

// The destination into the current layer through the mask; then the script
// reads what it wrote so far.
int32_t flush(void* c, const Args&, double*) {
    LuaRun& run = run_of(c);
    store_rgba32_masked(*run.engine, run.dst);
    std::memcpy(run.src, run.dst, buffer_bytes(run));
    return 0;
}

// The compositor takes opacities 0..256; an amount of 2 or more would ask for
// 510 and beyond, so the product is held to that range.
int32_t merge_opacity(double amount) {
    const double v = std::trunc(amount) * 255.0;
    if (!(v > 0.0)) return 0;  // NaN too
    return v > 256.0 ? 256 : static_cast<int32_t>(v);
}

int32_t merge(void* c, const Args& a, double*) {
    LuaRun& run = run_of(c);
    Engine& e = *run.engine;
    const int32_t mode = trunc_i32(a.number[0]);
    adjust_rgba32_by_mask_and_texture(e, run.dst, 0, 0, run.width, run.height);
    merge_rgba32(e, run.dst, mode, merge_opacity(a.number[1]));
    update_src_buffer32(e);
    return 0;
}

int32_t single_buffer(void* c, const Args& a, double*) {
    run_of(c).engine->script.single_buffer = lua::arg_truth(a, 0) ? 1 : 0;
    return 0;
}

int32_t progress(void*, const Args&, double*) {
    return 0;
}

// Argument i by Lua's string conversion (numbers in the locale-free "%.14g"),
// or null when it is neither a string nor a number.
const char* text_arg(const Args& a, int32_t i, char (&number)[platform::kNumberTextCapacity]) {
    const lua::Value v = lua::arg_value(a, i);
    if (v.kind == lua::Kind::string) return v.text;
    if (v.kind != lua::Kind::number) return nullptr;
    platform::format_g14(v.number, number);
    return number;
}

int32_t message_box(void*, const Args& a, double*) {
    char text_number[platform::kNumberTextCapacity], caption_number[platform::kNumberTextCapacity];
    platform::message_box(text_arg(a, 0, text_number), text_arg(a, 1, caption_number));
    return 0;
}

int32_t is_escape(void*, const Args&, double* out) {
    out[0] = platform::escape_pressed() ? 1.0 : 0.0;
    return 1;
}

// The low 32 bits (two's complement) of the value truncated toward zero; 0
// for infinities and NaN.
uint32_t low32(double v) {
    const double t = std::trunc(v);
    if (!std::isfinite(t)) return 0;
    double m = std::fmod(t, 4294967296.0);  // exact
    if (m < 0.0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

inline int32_t out_signed(uint32_t v, double* out) {
    out[0] = static_cast<int32_t>(v);
    return 1;
}

int32_t bit_not(void*, const Args& a, double* out) {
    return out_signed(~low32(a.number[0]), out);
}
int32_t bit_and(void*, const Args& a, double* out) {
    return out_signed(low32(a.number[0]) & low32(a.number[1]), out);
}
int32_t bit_or(void*, const Args& a, double* out) {
    return out_signed(low32(a.number[0]) | low32(a.number[1]), out);
}
int32_t bit_xor(void*, const Args& a, double* out) {
    return out_signed(low32(a.number[0]) ^ low32(a.number[1]), out);
}
// The shift count modulo 32; the right shift copies the sign in.
int32_t bit_shfr(void*, const Args& a, double* out) {
    const int32_t x = static_cast<int32_t>(low32(a.number[0]));
    return out_signed(static_cast<uint32_t>(x >> (low32(a.number[1]) & 31)), out);
}
int32_t bit_shfl(void*, const Args& a, double* out) {
    return out_signed(low32(a.number[0]) << (low32(a.number[1]) & 31), out);
}

int32_t output_debug_string(void*, const Args& a, double*) {
    char number[platform::kNumberTextCapacity];
    if (const char* text = text_arg(a, 0, number)) platform::debugger_output(text);
    return 0;
}

}  // namespace

const lua::FunctionRow kRuntimeFunctions[] = {
    {"flush", flush, 0},
    {"merge", merge, 2},
    {"single_buffer", single_buffer, 0},
    {"progress", progress, 0},
    {"message_box", message_box, 0},
    {"is_escape", is_escape, 0},
    {"bit_not", bit_not, 1},
    {"bit_and", bit_and, 2},
    {"bit_or", bit_or, 2},
    {"bit_xor", bit_xor, 2},
    {"bit_shfr", bit_shfr, 2},
    {"bit_shfl", bit_shfl, 2},
};
const std::size_t kRuntimeFunctionCount = sizeof kRuntimeFunctions / sizeof kRuntimeFunctions[0];

// Registered after the paint functions.
const lua::FunctionRow kDebugFunctions[] = {
    {"output_debug_string", output_debug_string, 0},
};
const std::size_t kDebugFunctionCount = 1;

}  // namespace vel
