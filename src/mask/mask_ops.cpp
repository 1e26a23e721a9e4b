/*
 * Fills, converts and applies the selection mask, which holds one 16-bit value per canvas pixel,
 * 65535 for open and 0 for closed. The code that touches those values gets them through
 * mask_values and gives up or falls back when that returns null. Greys run the opposite way to
 * mask values, so the paths between pictures and the mask invert, while the paths between layer
 * alpha and the mask copy straight. The marking functions differ in the pixel test they hand to
 * mark_where, which does the walking and writing. The enabled flag matters to get_mask64, the
 * processing source and the two masked clears; editing the mask ignores it.
 */
#include "mask/mask_ops.h"

#include <algorithm>
#include <cstdlib>

#include "core/arith.h"
#include "core/engine.h"
#include "filters/color_models.h"
#include "layers/mask_weight.h"
#include "layers/pixel_exchange.h"
#include "layers/rle.h"

namespace vel {
namespace {

// The canvas-sized mask, or null while there is no document.
uint16_t* mask_values(Engine& e) {
    // A buffer smaller than the canvas counts as no mask, so a non-null result holds at least
    // pixel_count values and callers can index the whole canvas without bounds tests.
    if (!e.mask.values || e.mask.values.size() < e.doc.pixel_count()) return nullptr;
    return e.mask.values.data();
}

// The current layer's plane when it covers the canvas; `count` is the
// number of canvas pixels.
uint16_t* current_plane(Engine& e, std::size_t& count) {
    // The count is set even when the plane turns out to be null, so callers must test the pointer
    // and not the count.
    count = e.doc.pixel_count();
    return current_canvas_plane(e);
}

// The mask row, or null for rows off the canvas or without a mask.
uint16_t* mask_row(Engine& e, int32_t row) {
    uint16_t* m = mask_values(e);
    if (!m || row < 0 || row >= e.doc.H || e.doc.W <= 0) return nullptr;
    // The product is formed in size_t, because row * W could overflow 32 bits on a large canvas.
    return m + static_cast<std::size_t>(row) * static_cast<std::size_t>(e.doc.W);
}

// Runs `matches(pixel)` over a canvas-sized host image of `bpp` bytes per
// pixel and gives every matching pixel `value`.
template <class Match>
void mark_where(Engine& e, const uint8_t* image, std::size_t bpp, uint16_t value, Match matches) {
    uint16_t* m = mask_values(e);
    if (!m || !image) return;
    const std::size_t n = e.doc.pixel_count();
    // The test runs exactly once per pixel, in canvas order. mark_from_diff relies on this to step
    // its second image in time with this one. Rows are taken as packed, W * bpp bytes each.
    for (std::size_t i = 0; i < n; ++i, image += bpp)
        if (matches(image)) m[i] = value;
}

}  // namespace

int32_t channel_tolerance(int32_t percent) {
    // The product is cut to a whole number: 10 percent is 25.6 and gives 25. 100 percent covers
    // the largest possible 8-bit difference, 255, so every pixel then matches.
    return trunc_i32(percent * 2.56);
}
int32_t hue_tolerance(int32_t percent) {
    // 100 percent gives 180 degrees, which is half the circle each way and so takes in every hue.
    return trunc_i32(percent * 1.8);
}

void set_mask_options(Engine& e, int32_t a_r, int32_t a_g, int32_t a_b, int32_t b_r, int32_t b_g, int32_t b_b,
                      int32_t mode) {
    MaskState& m = e.mask;
    // The product is made in 64 bits and then brought back to 32, so a host value far outside
    // 0..255 cannot cause signed overflow.
    m.tint_a[0] = wrap32(int64_t{a_r} * 256);
    m.tint_a[1] = wrap32(int64_t{a_g} * 256);
    m.tint_a[2] = wrap32(int64_t{a_b} * 256);
    m.tint_b[0] = wrap32(int64_t{b_r} * 256);
    m.tint_b[1] = wrap32(int64_t{b_g} * 256);
    m.tint_b[2] = wrap32(int64_t{b_b} * 256);
    m.overlay_mode = mode;
}

void invert_mask(Engine& e) {
    uint16_t* m = mask_values(e);
    if (!m) return;
    const std::size_t n = e.doc.pixel_count();
    // Open and closed swap exactly, and doing it twice restores the mask. A pixel marked at
    // strength 0 holds 65280 and becomes 255, not 0.
    for (std::size_t i = 0; i < n; ++i) m[i] = static_cast<uint16_t>(65535 - m[i]);
}

void clear_mask(Engine& e, int32_t r, int32_t g, int32_t b) {
    uint16_t* m = mask_values(e);
    if (!m) return;
    // The components are averaged on the 16-bit scale that grey_to_mask expects: 65280 in all
    // three closes the mask, and an average of 255 or less opens it fully. The sum is 64-bit so
    // that large arguments cannot overflow.
    const uint16_t v = grey_to_mask((int64_t{r} + g + b) / 3);
    std::fill(m, m + e.doc.pixel_count(), v);
}

void save_mask(Engine& e, uint8_t* dst, int32_t stride) {
    const uint16_t* m = mask_values(e);
    if (!m || !dst) return;
    for (int32_t y = 0; y < e.doc.H; ++y) {
        // The offset is signed, so a negative stride walks a bottom-up image. Bytes past W * 3 in
        // a row are left alone.
        uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
        const uint16_t* row = m + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.W);
        for (int32_t x = 0; x < e.doc.W; ++x, out += 3) {
            // Only the high byte survives, inverted: 65535 and 65280 both become 0 (black), 32512
            // becomes 255 - 127 = 128, and anything below 256 becomes 255 (white).
            const uint8_t grey = static_cast<uint8_t>(255 - (row[x] >> 8));
            out[0] = out[1] = out[2] = grey;
        }
    }
}

void load_mask(Engine& e, const uint8_t* src, int32_t stride, int32_t w, int32_t h) {
    uint16_t* m = mask_values(e);
    if (!m || !src) return;
    // Only the overlap of picture and canvas is written; mask values outside it stay as they were.
    w = std::min(w, e.doc.W);
    h = std::min(h, e.doc.H);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * stride;
        uint16_t* row = m + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.W);
        for (int32_t x = 0; x < w; ++x, in += 3) {
            const uint32_t avg = (uint32_t{in[0]} + in[1] + in[2]) / 3;
            // Undoes the grey of save_mask: 128 gives 65280 - 32768 = 32512, and 255 gives 0.
            // Black is a separate case because the formula would stop at 65280, and clear_masked
            // treats only 65535 as fully open.
            row[x] = avg == 0 ? uint16_t{65535} : static_cast<uint16_t>(65280 - avg * 256);
        }
    }
}

void create_image_from_mask(Engine& e) {
    std::size_t n = 0;
    uint16_t* px = current_plane(e, n);
    const uint16_t* m = mask_values(e);
    if (!px || !m) return;
    for (std::size_t i = 0; i < n; ++i, px += 4) {
        // The grey never exceeds 65280: a mask of 255 gives exactly that, and smaller values are
        // held there. A fully open 65535 gives black.
        const uint16_t grey = m[i] >= 255 ? static_cast<uint16_t>(65535 - m[i]) : uint16_t{65280};
        px[0] = px[1] = px[2] = grey;
        px[3] = 65535;
    }
}

void create_alpha_from_mask(Engine& e) {
    std::size_t n = 0;
    uint16_t* px = current_plane(e, n);
    const uint16_t* m = mask_values(e);
    if (!px || !m) return;
    // No inversion here: open pixels become opaque and closed ones transparent. The colour
    // channels are not touched.
    for (std::size_t i = 0; i < n; ++i) px[4 * i + 3] = m[i];
}

void create_mask_from_image(Engine& e) {
    std::size_t n = 0;
    const uint16_t* px = current_plane(e, n);
    uint16_t* m = mask_values(e);
    if (!px || !m) return;
    // The average is already on the 16-bit scale, as in clear_mask. A mask value of 1000 drawn by
    // create_image_from_mask is grey 64535 and reads back as 745, so the round trip is not exact.
    for (std::size_t i = 0; i < n; ++i, px += 4) m[i] = grey_to_mask((uint32_t{px[0]} + px[1] + px[2]) / 3);
}

void create_mask_from_alpha(Engine& e) {
    std::size_t n = 0;
    const uint16_t* px = current_plane(e, n);
    uint16_t* m = mask_values(e);
    if (!px || !m) return;
    for (std::size_t i = 0; i < n; ++i) m[i] = px[4 * i + 3];
}

int32_t get_mask64(Engine& e, int32_t x, int32_t y) {
    const LayerSlot* s = e.layers.current;
    const uint16_t* m = mask_values(e);
    if (!s || !s->pixels || !m || !e.mask.enabled) return 0;
    if (x < 0 || y < 0 || x >= e.doc.W || y >= e.doc.H) return 0;
    // The result is how closed the pixel is: 0 for fully open, 65535 for fully closed. The early
    // returns also give 0, so a point off the canvas or a disabled mask reads as open.
    return 65535 -
           m[static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.W) + static_cast<std::size_t>(x)];
}

void mark_from_diff(Engine& e, const uint8_t* image1, const uint8_t* image2, int32_t value) {
    if (!image2) return;
    // The low 16 bits are stored as they are. This is a raw mask value and not a strength, so it
    // does not go through mark_value.
    const uint16_t v = static_cast<uint16_t>(value);
    const uint8_t* other = image2;
    mark_where(e, image1, 4, v, [&](const uint8_t* p) {
        const bool differs = p[0] != other[0] || p[1] != other[1] || p[2] != other[2] || p[3] != other[3];
        // The second image must advance for equal pixels too, hence the step before the return.
        other += 4;
        return differs;
    });
}

void mark_rgba_color(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t strength) {
    // The bytes are compared with full integers, so a component outside 0..255 matches nothing.
    // The alpha byte is ignored. A strength of 128 writes 32512.
    mark_where(e, image, 4, mark_value(strength),
               [&](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

void mark_rgb24_color(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t strength) {
    mark_where(e, image, 3, mark_value(strength),
               [&](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

void mark_from_flood_mask(Engine& e, const uint8_t* flood, int32_t strength) {
    // Only the byte 1 counts as marked; other non-zero bytes are passed over.
    mark_where(e, flood, 1, mark_value(strength), [](const uint8_t* p) { return *p == 1; });
}

void mark_color_range(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                      int32_t strength) {
    const int32_t t = channel_tolerance(tolerance);
    mark_where(e, image, 4, mark_value(strength), [&](const uint8_t* p) {
        // Each channel must lie within the tolerance on its own, ends included. With r = 100 and
        // 10 percent, red from 75 to 125 passes. A negative tolerance of a percent or more matches
        // nothing.
        return std::abs(int64_t{p[0]} - r) <= t && std::abs(int64_t{p[1]} - g) <= t &&
               std::abs(int64_t{p[2]} - b) <= t;
    });
}

void mark_alpha_range(Engine& e, const uint8_t* image, int32_t alpha, int32_t tolerance, int32_t strength) {
    const int32_t t = channel_tolerance(tolerance);
    mark_where(e, image, 4, mark_value(strength),
               [&](const uint8_t* p) { return std::abs(int64_t{p[3]} - alpha) <= t; });
}

void mark_luminance_range(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                          int32_t strength) {
    const int32_t t = channel_tolerance(tolerance);
    // The reference is a plain average cut to a whole number, the same way as each pixel's below,
    // so pixels of quite different colours can match.
    const int64_t ref = (int64_t{r} + g + b) / 3;
    mark_where(e, image, 4, mark_value(strength), [&](const uint8_t* p) {
        const int64_t lum = (int32_t{p[0]} + p[1] + p[2]) / 3;
        return std::abs(lum - ref) <= t;
    });
}

void mark_hue_range(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                    int32_t strength) {
    double h0 = 0, s = 0, v = 0;
    // The reference hue is worked out once; saturation and value are returned too but play no part
    // in the match.
    RgbToHsv(r, g, b, h0, s, v);
    const int32_t t = hue_tolerance(tolerance);
    // Each difference is cut to an integer before its size is taken; the two
    // shifted forms let the range cross 0/360 degrees.
    const auto within = [t](double diff) { return std::abs(int64_t{trunc_i32(diff)}) <= t; };
    mark_where(e, image, 4, mark_value(strength), [&](const uint8_t* p) {
        double h = 0, ps = 0, pv = 0;
        RgbToHsv(p[0], p[1], p[2], h, ps, pv);
        // With h0 = 350 and t = 18, a pixel at hue 5 fails the first test (-345) but passes the
        // second: 5 - (-10) = 15. The third covers the opposite case, such as 350 against a
        // reference of 5.
        return within(h - h0) || within(h - (h0 - 360)) || within(h - 360 - h0);
    });
}

void apply_mask_to_alpha(Engine& e, uint8_t* buffer, std::size_t count) {
    const uint16_t* m = mask_values(e);
    if (!m || !buffer) return;
    // A larger count is cut to the canvas, since there is no mask value for the pixels beyond it.
    count = std::min(count, e.doc.pixel_count());
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t& a = buffer[4 * i + 3];
        // Integer scaling by the mask's high byte: alpha 200 under a mask of 32768 gives (128 *
        // 200) >> 8 = 100. A mask below 256 gives 0.
        a = static_cast<uint8_t>(((uint32_t{m[i]} >> 8) * a) >> 8);
    }
}

void apply_mask_to_alpha_rect(Engine& e, uint8_t* buffer, int32_t w, int32_t h) {
    const uint16_t* m = mask_values(e);
    if (!m || !buffer || w <= 0 || h <= 0) return;
    const int32_t cols = std::min(w, e.doc.W);
    const int32_t rows = std::min(h, e.doc.H);
    for (int32_t y = 0; y < rows; ++y) {
        // Buffer rows are w pixels apart even when only cols of them are used, while mask rows are
        // W apart. Mixing the two would shear the result.
        uint8_t* row = buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        const uint16_t* mrow = m + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.W);
        for (int32_t x = 0; x < cols; ++x) {
            uint8_t& a = row[4 * static_cast<std::size_t>(x) + 3];
            a = static_cast<uint8_t>(((uint32_t{mrow[x]} >> 8) * a) >> 8);
        }
    }
}

void apply_mask_to_processing_source(Engine& e) {
    HeapBuffer<uint8_t>& src = e.ipl.IPLSrcBuffer32;
    // The flag is tested here because apply_mask_to_alpha does not look at it.
    if (!src || !e.mask.enabled) return;
    apply_mask_to_alpha(e, src.data(), src.size() / 4);
}

void replace_alpha_range(Engine& e, uint8_t* buffer, int32_t alpha, int32_t tolerance, int32_t r, int32_t g,
                         int32_t b, int32_t a) {
    if (!buffer) return;
    const int32_t t = channel_tolerance(tolerance);
    const std::size_t n = e.doc.pixel_count();
    for (std::size_t i = 0; i < n; ++i, buffer += 4) {
        // Selection is by alpha alone and the mask takes no part. The buffer must hold a full
        // canvas of packed RGBA32 pixels.
        if (std::abs(int64_t{buffer[3]} - alpha) > t) continue;
        buffer[0] = static_cast<uint8_t>(r);
        buffer[1] = static_cast<uint8_t>(g);
        buffer[2] = static_cast<uint8_t>(b);
        buffer[3] = static_cast<uint8_t>(a);
    }
}

void clear_masked(Engine& e, int32_t r, int32_t g, int32_t b, int32_t a) {
    std::size_t n = 0;
    uint16_t* px = current_plane(e, n);
    if (!px) return;
    const uint16_t* m = mask_values(e);
    // Without a usable, enabled mask the whole layer is cleared. The plane test above comes first,
    // so nothing happens at all when the current layer does not cover the canvas.
    if (!m || !e.mask.enabled) {
        clear_current_layer(e, r, g, b, a);
        return;
    }
    const uint16_t fill[4] = {to16(static_cast<uint32_t>(r)), to16(static_cast<uint32_t>(g)),
                              to16(static_cast<uint32_t>(b)), to16(static_cast<uint32_t>(a))};
    const uint32_t colour[3] = {static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b)};
    for (std::size_t i = 0; i < n; ++i, px += 4) {
        const uint32_t v = m[i];
        if (v == 65535) {
            std::copy(fill, fill + 4, px);
        } else if (v != 0) {
            // Partly open pixels mix the colour in by the mask value and end at full alpha
            // whatever `a` is. Only fully open pixels take `a`, and closed ones are left alone.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint16_t>(weighted_blend(colour[c], px[c], v));
            px[3] = 65535;
        }
    }
}

void clear_masked_alpha(Engine& e, int32_t r, int32_t g, int32_t b, int32_t a) {
    if (!mask_values(e) || !e.mask.enabled) {
        clear_current_layer(e, r, g, b, a);
        return;
    }
    LayerSlot* current = e.layers.current;
    // The weighted load needs a current layer that covers the canvas, because the scratch picture
    // is canvas-sized.
    if (!current || !current_canvas_plane(e)) return;
    // A canvas of the colour loaded through the mask-and-texture weight, so
    // the texture map limits the clear too and alpha follows the load rules.
    HeapBuffer<uint8_t> scratch;
    if (!scratch.allocate(e.doc.pixel_count() * 4)) return;
    const uint8_t value[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                              static_cast<uint8_t>(a)};
    clear_rgba32(scratch.data(), e.doc.W * 4, e.doc.W, e.doc.H, value);
    load_rgba32_layer(e, scratch.data(), e.doc.W * 4, e.layers.current_index, 0, 0, current->width,
                      current->height, true);
}

int32_t get_mask_line(Engine& e, uint8_t* dst, int32_t row) {
    const uint16_t* line = mask_row(e, row);
    // A return of 0 stands for a row off the canvas, no mask or no destination.
    if (!line || !dst) return 0;
    return rle_encode_g8(line, dst, e.doc.W);
}

void put_mask_line(Engine& e, const uint8_t* src, int32_t row) {
    uint16_t* line = mask_row(e, row);
    if (!line || !src) return;
    // Decodes straight into the mask row with W as its width, the same width get_mask_line encodes
    // with.
    rle_decode_g8(src, line, e.doc.W);
}

}  // namespace vel
