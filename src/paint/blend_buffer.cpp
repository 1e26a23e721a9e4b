/*
 * Prepares the square of pixels under the brush by mixing the brush colour into what lies there,
 * taken from a source picture or from the mask. Both copy functions get a bounded side from
 * square_side, use footprint to find the part on the canvas, fill the whole square first if some
 * of it hangs over the edge, and then write the canvas part. Rows in the buffer are brush_stride
 * values apart whatever the brush size. filter_blend_buffer alters the square in place, so it has
 * to run after a copy has filled it.
 */
#include "paint/blend_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "layers/pixel_exchange.h"

namespace vel {
namespace {

// The part of the brush square centred at (x, y) that lies on the canvas:
// canvas columns x0..x1 and rows y0..y1 (inclusive) start at blend column
// bx and row by. In 64 bits, so that brush positions far off the canvas
// cannot overflow.
struct Footprint {
    int64_t x0, y0, x1, y1;
    int64_t bx, by;
    bool clipped;
};

Footprint footprint(const Document& d, int32_t b, int32_t x, int32_t y) {
    Footprint f{};
    // An even side puts the extra pixel left of and above the centre: b = 4 at x = 10 covers
    // 8..11, and b = 5 covers 8..12.
    f.x0 = int64_t{x} - b / 2;
    f.y0 = int64_t{y} - b / 2;
    f.x1 = f.x0 + b - 1;
    f.y1 = f.y0 + b - 1;
    // Must be decided before the edges are cut below, as afterwards they always look inside the
    // canvas.
    f.clipped = f.x0 < 0 || f.y0 < 0 || f.x1 > d.W - 1 || f.y1 > d.H - 1;
    if (f.x0 < 0) {
        // With b = 5 and x = 1 the square starts at -1, so canvas column 0 falls on blend column
        // 1.
        f.bx = -f.x0;
        f.x0 = 0;
    }
    if (f.y0 < 0) {
        f.by = -f.y0;
        f.y0 = 0;
    }
    // A square wholly off the canvas ends with its last column or row before its first, and the
    // callers' loops then do nothing.
    f.x1 = std::min<int64_t>(f.x1, d.W - 1);
    f.y1 = std::min<int64_t>(f.y1, d.H - 1);
    return f;
}

// The square in use, never wider than the buffer was made for.
int32_t square_side(const Engine& e, int32_t brush_size) {
    // A result of 0 tells callers there is nothing usable: no buffer, one too small for S * S RGBA
    // pixels, or a brush size of 0 or less.
    if (!e.paint.blend_buffer || e.doc.S <= 0) return 0;
    if (e.paint.blend_buffer.size() < static_cast<std::size_t>(e.doc.S) * e.doc.S * 4) return 0;
    return std::clamp(brush_size, 0, e.doc.S);
}

}  // namespace

void clear_blend_buffer(PaintState& p, int32_t s) {
    if (!p.blend_buffer || s <= 0) return;
    // Never clears past the buffer, even if s is larger than the side it was made for.
    const std::size_t values = std::min(p.blend_buffer.size(), static_cast<std::size_t>(s) * s * 4);
    std::memset(p.blend_buffer.data(), 0, values * sizeof(uint16_t));
}

void copy_blend_buffer(Engine& e, int32_t x, int32_t y, const uint16_t* source, int32_t amount,
                       uint8_t keep) {
    if (e.paint.brush.blend_strength == 0 || !source) return;
    const int32_t b = square_side(e, e.paint.brush.brush_size);
    if (b <= 0) return;
    const Document& d = e.doc;
    const Footprint f = footprint(d, b, x, y);
    const uint32_t a = static_cast<uint32_t>(amount);
    // The two shares add up to 256, so amount is expected in 0..256, where 256 would be all brush
    // colour.
    const uint32_t k = 256u - a;
    const uint16_t* primary = e.paint.brush.color;
    const uint32_t tint[4] = {a * primary[0], a * primary[1], a * primary[2], a * primary[3]};
    const uint16_t clear_alpha = static_cast<uint16_t>((a & 0xFF) * 256);
    const std::size_t stride = static_cast<std::size_t>(d.brush_stride);
    uint16_t* blend = e.paint.blend_buffer.data();

    // Cells off the canvas are not reached by the main loop and would keep values from an earlier
    // copy. With keep set their old colour stays on purpose and only alpha is made full.
    if (f.clipped) {
        for (int32_t row = 0; row < b; ++row) {
            uint16_t* px = blend + row * stride;
            for (int32_t col = 0; col < b; ++col, px += 4) {
                if (keep) {
                    px[3] = 65535;
                } else {
                    px[0] = primary[0];
                    px[1] = primary[1];
                    px[2] = primary[2];
                    px[3] = clear_alpha;
                }
            }
        }
    }

    // A disabled or undersized mask leaves the source alpha unweighted.
    const bool masked = e.mask.enabled && e.mask.values.size() >= d.pixel_count();
    const uint16_t transparent_alpha = static_cast<uint16_t>(((keep ? k : a) & 0xFF) * 256);
    for (int64_t cy = f.y0; cy <= f.y1; ++cy) {
        const uint16_t* src = source + (static_cast<std::size_t>(cy) * d.W + f.x0) * 4;
        uint16_t* px =
            blend + static_cast<std::size_t>(f.by + cy - f.y0) * stride + static_cast<std::size_t>(f.bx) * 4;
        const uint16_t* mask =
            masked ? e.mask.values.data() + static_cast<std::size_t>(cy) * d.W + f.x0 : nullptr;
        for (int64_t cx = f.x0; cx <= f.x1; ++cx, src += 4, px += 4) {
            uint32_t sa = src[3];
            if (mask) {
                const uint32_t m = *mask++;
                // 65535 is handled apart because the shift would turn it into 65534 and slightly
                // lower the alpha under an open mask. The product still fits in 32 unsigned bits.
                const uint32_t m2 = m == 65535 ? 65535 : (m * 65535) >> 16;
                sa = static_cast<uint32_t>(trunc_i32((m2 / 65535.0) * sa));
            }
            // A pixel that is transparent or masked out has no colour worth mixing, so it takes
            // the pure brush colour. For an amount of 64 its alpha is 49152 with keep and 16384
            // without.
            if (sa == 0) {
                px[0] = primary[0];
                px[1] = primary[1];
                px[2] = primary[2];
                px[3] = transparent_alpha;
                continue;
            }
            // For an amount of 64, source 40000 and brush 10000 give (40000 * 192 + 10000 * 64) >>
            // 8 = 32500, plus 1. The limit holds colour at 65280.
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint16_t>(std::min(((src[c] * k + tint[c]) >> 8) + 1, 0xFF00u));
            // Mixed from the masked alpha, without the added 1 or the lower limit, so full alpha
            // on both sides stays 65535.
            px[3] = static_cast<uint16_t>((sa * k + tint[3]) >> 8);
        }
    }
}

void copy_blend_buffer_mask(Engine& e, int32_t x, int32_t y, int32_t amount) {
    if (e.paint.brush.blend_strength == 0) return;
    const int32_t b = square_side(e, e.paint.brush.brush_size);
    const Document& d = e.doc;
    // Only the mask's size is tested, not its enabled flag, so this works on a mask that is
    // switched off.
    if (b <= 0 || e.mask.values.size() < d.pixel_count()) return;
    const uint16_t* primary = e.paint.brush.color;
    const uint32_t g = (uint32_t{primary[0]} + primary[1] + primary[2]) / 3;
    // The brush colour as a mask value, dark being open: an average of 30000 gives 35280, and one
    // below 256 gives 65535.
    const uint32_t o = g < 256 ? 65535 : 65280 - g;
    const Footprint f = footprint(d, b, x, y);
    const std::size_t stride = static_cast<std::size_t>(d.brush_stride);
    uint16_t* blend = e.paint.blend_buffer.data();
    // Here each cell is a single value and not four, though rows are still `stride` values apart.
    if (f.clipped)
        for (int32_t row = 0; row < b; ++row)
            for (int32_t col = 0; col < b; ++col) blend[row * stride + col] = static_cast<uint16_t>(o);
    const uint32_t a = static_cast<uint32_t>(amount);
    for (int64_t cy = f.y0; cy <= f.y1; ++cy) {
        const uint16_t* mask = e.mask.values.data() + static_cast<std::size_t>(cy) * d.W + f.x0;
        uint16_t* out = blend + static_cast<std::size_t>(f.by + cy - f.y0) * stride + f.bx;
        for (int64_t cx = f.x0; cx <= f.x1; ++cx) {
            // For an amount of 64, o = 35280 over an open mask gives 14840640, stored as 57972.
            // Sums from 0xFF0000 up are stored as 65280.
            const uint32_t w = a * o + uint32_t{*mask++} * (256u - a);
            *out++ = static_cast<uint16_t>(w < 0xFF0000u ? (w >> 8) + 1 : 65280u);
        }
    }
}

void filter_blend_buffer(Engine& e, int32_t kind, int32_t level) {
    const int32_t b = square_side(e, e.paint.brush.brush_size);
    // Other kinds are turned away here, so the default case below can only be 292.
    if (b <= 0 || kind < 289 || kind > 292) return;
    // Signed, so that a level outside 0..100 compares as the number it is.
    const int32_t t = trunc_i32(level * 655.35);
    const std::size_t stride = static_cast<std::size_t>(e.doc.brush_stride);
    for (int32_t row = 0; row < b; ++row) {
        uint16_t* px = e.paint.blend_buffer.data() + row * stride;
        for (int32_t col = 0; col < b; ++col, px += 4) {
            switch (kind) {
                case 289:
                    px[0] = px[1] = px[2] = static_cast<uint16_t>((uint32_t{px[0]} + px[1] + px[2]) / 3);
                    break;
                case 290:
                    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint16_t>(65535 - px[c]);
                    break;
                // Level 50 puts t at 32767. Values below it drop to 0, and one equal to it stays;
                // 292 likewise raises only values above t. Alpha is left alone by all four kinds.
                case 291:
                    for (int c = 0; c < 3; ++c)
                        if (int32_t{px[c]} < t) px[c] = 0;
                    break;
                default:
                    for (int c = 0; c < 3; ++c)
                        if (int32_t{px[c]} > t) px[c] = 65280;
                    break;
            }
        }
    }
}

}  // namespace vel
