// What each pixel function of filter scripts does to the four bytes R, G, B, A
// of one pixel: readers write their results to `out`, writers take their
// channel values from `v`. Plain C types, so that LuaJIT's foreign-function
// interface can call them from compiled scripts.
#pragma once

#include <cstdint>

namespace vel {

using PixelReader = void (*)(const uint8_t* p, double* out);
using PixelWriter = void (*)(uint8_t* p, const double* v);

namespace pixel_kernels {

void value_of(const uint8_t* p, double* out);
void rgb_of(const uint8_t* p, double* out);
void alpha_of(const uint8_t* p, double* out);
void rgba_of(const uint8_t* p, double* out);
void hsv_of(const uint8_t* p, double* out);
void hsl_of(const uint8_t* p, double* out);
void lab_of(const uint8_t* p, double* out);
void cmyk_of(const uint8_t* p, double* out);

void set_value(uint8_t* p, const double* v);
void set_rgb(uint8_t* p, const double* v);
void set_alpha(uint8_t* p, const double* v);
void set_rgba(uint8_t* p, const double* v);
void set_hsv(uint8_t* p, const double* v);
void set_hsl(uint8_t* p, const double* v);
void set_lab(uint8_t* p, const double* v);
void set_cmyk(uint8_t* p, const double* v);

}  // namespace pixel_kernels

}  // namespace vel
