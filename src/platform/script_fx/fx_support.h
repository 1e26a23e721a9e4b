// Shared pieces of the numbered effects: the effect row, a seeded generator,
// table sine, sampling, and marks laid over the picture. Pixels are B, G, R, A.
// Everything here is plain IEEE arithmetic (sine from a table built with the
// engine's own functions), so a seed and values give the same bits everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/raster.h"

namespace vel::script_fx {

inline constexpr int32_t kEffectParameters = 32;

struct FxImage {
    uint8_t* px = nullptr;
    int32_t w = 0;
    int32_t h = 0;
    std::size_t stride() const { return static_cast<std::size_t>(w) * 4; }
    std::size_t bytes() const { return stride() * static_cast<std::size_t>(h); }
    uint8_t* at(int32_t x, int32_t y) const {
        return px + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 4;
    }
};

// One numbered effect: the values array holds every parameter index.
using FxRun = bool (*)(FxImage& image, const int32_t* v);
struct NumberedEffect {
    int32_t number;
    FxRun run;
};

// The rows of each family (fx_colour.cpp, fx_distort.cpp, fx_generators.cpp).
struct EffectRows {
    const NumberedEffect* rows;
    std::size_t count;
};
EffectRows colour_effect_rows();
EffectRows distortion_effect_rows();
EffectRows generator_effect_rows();

inline int32_t clampi(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}
inline double clampd(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline uint8_t to_byte(double v) {
    return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v + 0.5));
}
inline int32_t floor_to_int(double v) {
    const int32_t i = static_cast<int32_t>(v);
    return (v < i) ? i - 1 : i;
}
// x mod n into 0..n-1 for any x (n > 0).
inline int32_t wrap_index(int32_t x, int32_t n) {
    const int32_t r = x % n;
    return r < 0 ? r + n : r;
}

// Seeded generator (splitmix32 steps): the effect's seed alone fixes the draws.
struct FxRandom {
    uint32_t state;
    explicit FxRandom(int32_t seed) : state(static_cast<uint32_t>(seed) * 0x9E3779B9u + 0x7F4A7C15u) {}
    uint32_t next() {
        uint32_t z = (state += 0x9E3779B9u);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    double signed_unit() { return unit() * 2 - 1; }               // [-1, 1)
    int32_t below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
};

// Lattice hash for noise: one 32-bit value per (seed, x, y).
uint32_t lattice_hash(uint32_t seed, int32_t x, int32_t y);

// sin and cos of an angle in turns (1 = full circle) from a table of 4096
// steps with linear interpolation; exact at quarter turns.
double sin_turns(double turns);
inline double cos_turns(double turns) {
    return sin_turns(turns + 0.25);
}
// Polar angle of (x, y) in turns, -0.5..0.5; polynomial, accurate to 1e-6.
double atan2_turns(double y, double x);

// Bilinear sample of all four channels at (x, y) in pixel coordinates (pixel
// centres at whole numbers). Outside the picture: wrapped, or the edge
// repeated. Each channel is interpolated on its own, with no alpha weighting.
void sample_bilinear(const uint8_t* src, int32_t w, int32_t h, double x, double y, bool wrap, uint8_t* out);

// A copy of the picture to sample from while writing into it; false when the
// heap refuses.
bool copy_source(const FxImage& image, imaging::Raster& copy);

// How a mark combines with the picture (the style map): 0 multiply, 1 screen,
// 2 add, 3 subtract, 4 difference, 5 darken, 6 lighten, 7 overlay, 8 hard
// light, 9 soft light, 10 colour burn, 11 colour dodge, 12 (and any other
// code) plain painting over.
inline constexpr int32_t kPaintOver = 12;
uint8_t blend_channel(int32_t mode, uint8_t base, uint8_t mark);

// A mark's paint: colour (R, G, B as passed), blend mode and opacity.
struct MarkPaint {
    uint8_t bgr[3] = {255, 255, 255};
    int32_t mode = kPaintOver;
    double opacity = 1;  // 0..1
};
MarkPaint mark_paint(const int32_t* v, int32_t mode_index, int32_t red_index, double opacity);
// Lays the mark over one pixel with the given coverage: the blended colour
// composited "over" the pixel, so marks show on clear pixels too.
void paint_pixel(uint8_t* px, const MarkPaint& paint, double coverage);
void paint_pixel_color(uint8_t* px, const uint8_t* bgr, int32_t mode, double alpha);

// A coverage mask for one mark: marks made of several pieces (polylines,
// branches) take the largest coverage per pixel, so joints do not darken.
struct MarkMask {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive bounds on the picture
    int32_t w = 0;
    uint8_t* cov = nullptr;  // 0..255, rows of w
    std::size_t capacity = 0;
    ~MarkMask();
    // Starts a mark bounded by the given box (clipped to the picture); false
    // when nothing of it is on the picture or the heap refuses.
    bool begin(const FxImage& image, double bx0, double by0, double bx1, double by1);
    void add(int32_t x, int32_t y, double coverage);
    void capsule(double ax, double ay, double bx, double by, double width, bool smooth);
    void disc(double cx, double cy, double radius, double soft);
    void paint(FxImage& image, const MarkPaint& paint) const;
};

// Anti-aliased coverage of a band of half-width `half` at distance d; hard
// edges when not smooth.
inline double band_coverage(double d, double half, bool smooth) {
    const double c = clampd(half - d + 0.5, 0, 1);
    return smooth ? c : (c >= 0.5 ? 1 : 0);
}

}  // namespace vel::script_fx
