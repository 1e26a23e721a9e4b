// The pixel and colour functions of filter scripts. Readers take a pixel of
// the read buffer (the source, or the destination in single-buffer mode) and
// return its channels scaled to 0..1 or in another colour model; writers store
// bytes into the destination. A point off the canvas reads as (0, 0, 0, 0) and
// is never written. Each call is one direct buffer access.
//
// Every function is a pixel kernel (what it does to the four bytes of one
// pixel) behind the common rules for arguments and coordinates; LuaJIT runs
// the same kernels from compiled scripts (lua_pixel_jit.cpp).
#include <cstddef>

#include "core/arith.h"
#include "core/engine.h"
#include "filters/color_models.h"
#include "script/lua_filter.h"
#include "script/lua_pixel_kernels.h"

namespace vel {
namespace {

using platform::lua::Args;

// c / 255 as a multiplication by this constant.
constexpr double kUnit = 0.00392156862745098;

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

constexpr uint8_t kOutside[4] = {0, 0, 0, 0};

// x, y, then the reader's results.
template <PixelReader Read, int32_t Results>
int32_t reader(void* c, const Args& a, double* out) {
    const LuaRun& run = run_of(c);
    std::size_t o = 0;
    const uint8_t* p = kOutside;
    if (pixel_offset(run, a.number[0], a.number[1], o))
        p = (run.engine->script.single_buffer ? run.dst : run.src) + o;
    Read(p, out);
    return Results;
}

// x, y and the writer's values.
template <PixelWriter Write>
int32_t writer(void* c, const Args& a, double*) {
    const LuaRun& run = run_of(c);
    std::size_t o = 0;
    if (pixel_offset(run, a.number[0], a.number[1], o)) Write(run.dst + o, a.number + 2);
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

namespace pixel_kernels {

void value_of(const uint8_t* p, double* out) {
    out[0] = (p[0] * kUnit + p[1] * kUnit + p[2] * kUnit) * (1.0 / 3.0);
}
void rgb_of(const uint8_t* p, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] * kUnit;
}
void alpha_of(const uint8_t* p, double* out) {
    out[0] = p[3] * kUnit;
}
void rgba_of(const uint8_t* p, double* out) {
    for (int i = 0; i < 4; ++i) out[i] = p[i] * kUnit;
}
void hsv_of(const uint8_t* p, double* out) {
    RgbToHsv(p[0], p[1], p[2], out[0], out[1], out[2]);
}
void hsl_of(const uint8_t* p, double* out) {
    RgbToHsl(p[0], p[1], p[2], out[0], out[1], out[2]);
}
void lab_of(const uint8_t* p, double* out) {
    double x, y, z;
    RgbToXyz(p[0], p[1], p[2], x, y, z);
    XyzToLab(x, y, z, out[0], out[1], out[2]);
}
void cmyk_of(const uint8_t* p, double* out) {
    RgbToCmyk(1.0 - p[0] * kUnit, 1.0 - p[1] * kUnit, 1.0 - p[2] * kUnit, out[0], out[1], out[2], out[3]);
}

void set_value(uint8_t* p, const double* v) {
    const uint8_t b = byte_of(v[0]);
    store_rgb(p, b, b, b);
}
void set_rgb(uint8_t* p, const double* v) {
    store_rgb(p, byte_of(v[0]), byte_of(v[1]), byte_of(v[2]));
}
void set_alpha(uint8_t* p, const double* v) {
    p[3] = byte_of(v[0]);
}
void set_rgba(uint8_t* p, const double* v) {
    store_rgb(p, byte_of(v[0]), byte_of(v[1]), byte_of(v[2]));
    p[3] = byte_of(v[3]);
}
void set_hsv(uint8_t* p, const double* v) {
    HsvToRgb(held(v[0], 359.0), held(v[1], 1.0), held(v[2], 1.0), p[0], p[1], p[2]);
}
void set_hsl(uint8_t* p, const double* v) {
    HslToRgb(held(v[0], 359.0), held(v[1], 1.0), held(v[2], 1.0), p[0], p[1], p[2]);
}
// Lab and CMYK take their values unclamped: the conversions hold the bytes.
void set_lab(uint8_t* p, const double* v) {
    LabToRgb(v[0], v[1], v[2], p[0], p[1], p[2]);
}
void set_cmyk(uint8_t* p, const double* v) {
    CmykToRgb(v[0], v[1], v[2], v[3], p[0], p[1], p[2]);
}

}  // namespace pixel_kernels

using namespace pixel_kernels;

// Every reader and writer reads x and y, and then its channel arguments.
const platform::lua::FunctionRow kPixelFunctions[] = {
    {"get_value", reader<value_of, 1>, 2}, {"set_value", writer<pixel_kernels::set_value>, 3},
    {"get_rgb", reader<rgb_of, 3>, 2},     {"set_rgb", writer<pixel_kernels::set_rgb>, 5},
    {"get_alpha", reader<alpha_of, 1>, 2}, {"set_alpha", writer<pixel_kernels::set_alpha>, 3},
    {"get_rgba", reader<rgba_of, 4>, 2},   {"set_rgba", writer<pixel_kernels::set_rgba>, 6},
    {"get_hsv", reader<hsv_of, 3>, 2},     {"set_hsv", writer<pixel_kernels::set_hsv>, 5},
    {"get_hsl", reader<hsl_of, 3>, 2},     {"set_hsl", writer<pixel_kernels::set_hsl>, 5},
    {"get_lab", reader<lab_of, 3>, 2},     {"set_lab", writer<pixel_kernels::set_lab>, 5},
    {"get_cmyk", reader<cmyk_of, 4>, 2},   {"set_cmyk", writer<pixel_kernels::set_cmyk>, 6},
    {"get_color", get_color, 0},           {"get_color1", get_bank<0>, 0},
    {"get_color2", get_bank<1>, 0},        {"get_color3", get_bank<2>, 0},
    {"get_color4", get_bank<3>, 0},
};
const std::size_t kPixelFunctionCount = sizeof kPixelFunctions / sizeof kPixelFunctions[0];

}  // namespace vel
