// Pixel access shared by the built-in filters: bounded reads that give 0
// outside the canvas, brightness, and clamped writes to the destination.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/arith.h"
#include "filters/builtin_filters.h"

namespace vel::filter_detail {

// Gives filters access to RGBA32 pixels by coordinate, so that neighbourhood loops can run over
// the canvas edge without checks of their own. Reads outside give zeros and writes outside are
// dropped. Reads come from the source or the destination, as the parameters say, while writes go
// to the destination.
struct Rgba {
    int32_t r = 0, g = 0, b = 0, a = 0;
};

class Pixels {
  public:
    // When reading from the destination, both pointers are the same buffer, so a filter sees
    // pixels it has already written.
    explicit Pixels(FilterContext& ctx)
        : read_(ctx.params.from_destination ? ctx.dst : ctx.src),
          dst_(ctx.dst),
          w_(ctx.params.width),
          h_(ctx.params.height) {}

    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    const uint8_t* read_buffer() const { return read_; }
    uint8_t* dst() const { return dst_; }

    // Does no bounds check; callers test inside() first, as a negative coordinate would wrap to a
    // huge offset.
    std::size_t offset(int32_t x, int32_t y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) * 4;
    }
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    Rgba read(int32_t x, int32_t y) const {
        if (!inside(x, y)) return {};
        const uint8_t* p = read_ + offset(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // (R + G + B) div 3 of a read pixel; 0 outside.
    int32_t brightness(int32_t x, int32_t y) const {
        if (!inside(x, y)) return 0;
        const uint8_t* p = read_ + offset(x, y);
        // Integer division: (10, 20, 31) gives 20.
        return (p[0] + p[1] + p[2]) / 3;
    }

    // Leaves the destination's alpha byte as it is.
    void write_rgb(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) const {
        if (!inside(x, y)) return;
        uint8_t* p = dst_ + offset(x, y);
        p[0] = clamp8(r);
        p[1] = clamp8(g);
        p[2] = clamp8(b);
    }
    void write_rgba(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a) const {
        if (!inside(x, y)) return;
        uint8_t* p = dst_ + offset(x, y);
        p[0] = clamp8(r);
        p[1] = clamp8(g);
        p[2] = clamp8(b);
        p[3] = clamp8(a);
    }
    // Four values 0..1, each clamped and stored as t(v x 255).
    void write_normalised(int32_t x, int32_t y, double r, double g, double b, double a) const {
        write_rgba(x, y, unit(r), unit(g), unit(b), unit(a));
    }

    static uint8_t clamp8(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

  private:
    // Clamped before scaling, and truncated rather than rounded: 0.5 gives 127, and 1.7 gives 255.
    static int32_t unit(double v) { return trunc_i32(std::clamp(v, 0.0, 1.0) * 255.0); }

    const uint8_t* read_;
    uint8_t* dst_;
    int32_t w_, h_;
};

}  // namespace vel::filter_detail
