// The pixel and colour functions of filter scripts. Readers take a pixel of
// the read buffer (the source, or the destination in single-buffer mode) and
// return its channels scaled to 0..1 or in another colour model; writers store
// bytes into the destination. A point off the canvas reads as (0, 0, 0, 0) and
// is never written. Each call is one direct buffer access.
#include <cstddef>

#include "core/arith.h"
#include "core/engine.h"
#include "filters/color_models.h"
#include "script/lua_filter.h"

namespace vel {
namespace {

using platform::lua::Args;

// c / 255 as a multiplication by this constant.
constexpr double kUnit = 0.00392156862745098;

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

LuaRun& run_of(void* context) {
    return *static_cast<LuaRun*>(context);
}

// The byte offset of (x, y) after truncation toward zero; false off the canvas.
inline bool pixel_offset(const LuaRun& run, double xd, double yd, std::size_t& offset) {
    const int32_t x = trunc_i32(xd), y = trunc_i32(yd);
    if (x < 0 || y < 0 || x >= run.width || y >= run.height) return false;
    offset =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(run.width) + static_cast<std::size_t>(x)) * 4;
    return true;
}

inline Rgba read_pixel(const LuaRun& run, const Args& a) {
    std::size_t o = 0;
    if (!pixel_offset(run, a.number[0], a.number[1], o)) return {};
    const uint8_t* p = (run.engine->script.single_buffer ? run.dst : run.src) + o;
    return {p[0], p[1], p[2], p[3]};
}

// The destination pixel at the call's (x, y), or null off the canvas.
inline uint8_t* write_pixel(const LuaRun& run, const Args& a) {
    std::size_t o = 0;
    return pixel_offset(run, a.number[0], a.number[1], o) ? run.dst + o : nullptr;
}

// trunc(v * 255) held to 0..255; NaN gives 0.
inline uint8_t byte_of(double v) {
    const double t = v * 255.0;
    if (!(t >= 1.0)) return 0;
    if (t >= 255.0) return 255;
    return static_cast<uint8_t>(t);
}

// Raised to 0 when negative (or NaN), then lowered to `top`.
inline double held(double v, double top) {
    if (!(v >= 0.0)) v = 0.0;
    return v > top ? top : v;
}

inline void store_rgb(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

int32_t get_value(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    out[0] = (p.r * kUnit + p.g * kUnit + p.b * kUnit) * (1.0 / 3.0);
    return 1;
}

int32_t set_value(void* c, const Args& a, double*) {
    if (uint8_t* p = write_pixel(run_of(c), a)) {
        const uint8_t v = byte_of(a.number[2]);
        store_rgb(p, v, v, v);
    }
    return 0;
}

int32_t get_rgb(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    out[0] = p.r * kUnit;
    out[1] = p.g * kUnit;
    out[2] = p.b * kUnit;
    return 3;
}

int32_t set_rgb(void* c, const Args& a, double*) {
    if (uint8_t* p = write_pixel(run_of(c), a))
        store_rgb(p, byte_of(a.number[2]), byte_of(a.number[3]), byte_of(a.number[4]));
    return 0;
}

int32_t get_alpha(void* c, const Args& a, double* out) {
    out[0] = read_pixel(run_of(c), a).a * kUnit;
    return 1;
}

int32_t set_alpha(void* c, const Args& a, double*) {
    if (uint8_t* p = write_pixel(run_of(c), a)) p[3] = byte_of(a.number[2]);
    return 0;
}

int32_t get_rgba(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    out[0] = p.r * kUnit;
    out[1] = p.g * kUnit;
    out[2] = p.b * kUnit;
    out[3] = p.a * kUnit;
    return 4;
}

int32_t set_rgba(void* c, const Args& a, double*) {
    if (uint8_t* p = write_pixel(run_of(c), a)) {
        store_rgb(p, byte_of(a.number[2]), byte_of(a.number[3]), byte_of(a.number[4]));
        p[3] = byte_of(a.number[5]);
    }
    return 0;
}

int32_t get_hsv(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    RgbToHsv(p.r, p.g, p.b, out[0], out[1], out[2]);
    return 3;
}

int32_t set_hsv(void* c, const Args& a, double*) {
    uint8_t* p = write_pixel(run_of(c), a);
    if (!p) return 0;
    HsvToRgb(held(a.number[2], 359.0), held(a.number[3], 1.0), held(a.number[4], 1.0), p[0], p[1], p[2]);
    return 0;
}

int32_t get_hsl(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    RgbToHsl(p.r, p.g, p.b, out[0], out[1], out[2]);
    return 3;
}

int32_t set_hsl(void* c, const Args& a, double*) {
    uint8_t* p = write_pixel(run_of(c), a);
    if (!p) return 0;
    HslToRgb(held(a.number[2], 359.0), held(a.number[3], 1.0), held(a.number[4], 1.0), p[0], p[1], p[2]);
    return 0;
}

int32_t get_lab(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    double x, y, z;
    RgbToXyz(p.r, p.g, p.b, x, y, z);
    XyzToLab(x, y, z, out[0], out[1], out[2]);
    return 3;
}

int32_t set_lab(void* c, const Args& a, double*) {
    if (uint8_t* p = write_pixel(run_of(c), a))
        LabToRgb(a.number[2], a.number[3], a.number[4], p[0], p[1], p[2]);
    return 0;
}

int32_t get_cmyk(void* c, const Args& a, double* out) {
    const Rgba p = read_pixel(run_of(c), a);
    RgbToCmyk(1.0 - p.r * kUnit, 1.0 - p.g * kUnit, 1.0 - p.b * kUnit, out[0], out[1], out[2], out[3]);
    return 4;
}

int32_t set_cmyk(void* c, const Args& a, double*) {
    if (uint8_t* p = write_pixel(run_of(c), a))
        CmykToRgb(a.number[2], a.number[3], a.number[4], a.number[5], p[0], p[1], p[2]);
    return 0;
}

// A 16-bit colour's high bytes, scaled to 0..1.
int32_t colour_out(const uint16_t* colour, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = to8(colour[i]) * kUnit;
    return 3;
}

int32_t get_color(void* c, const Args&, double* out) {
    return colour_out(run_of(c).engine->paint.brush.color, out);
}

template <int Bank>
int32_t get_bank(void* c, const Args&, double* out) {
    return colour_out(run_of(c).engine->paint.brush.banks[Bank], out);
}

}  // namespace

// Every reader and writer reads x and y, and then its channel arguments.
const platform::lua::FunctionRow kPixelFunctions[] = {
    {"get_value", get_value, 2},    {"set_value", set_value, 3},    {"get_rgb", get_rgb, 2},
    {"set_rgb", set_rgb, 5},        {"get_alpha", get_alpha, 2},    {"set_alpha", set_alpha, 3},
    {"get_rgba", get_rgba, 2},      {"set_rgba", set_rgba, 6},      {"get_hsv", get_hsv, 2},
    {"set_hsv", set_hsv, 5},        {"get_hsl", get_hsl, 2},        {"set_hsl", set_hsl, 5},
    {"get_lab", get_lab, 2},        {"set_lab", set_lab, 5},        {"get_cmyk", get_cmyk, 2},
    {"set_cmyk", set_cmyk, 6},      {"get_color", get_color, 0},    {"get_color1", get_bank<0>, 0},
    {"get_color2", get_bank<1>, 0}, {"get_color3", get_bank<2>, 0}, {"get_color4", get_bank<3>, 0},
};
const std::size_t kPixelFunctionCount = sizeof kPixelFunctions / sizeof kPixelFunctions[0];

}  // namespace vel
