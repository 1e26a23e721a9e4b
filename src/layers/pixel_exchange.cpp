/*
 * Moves pixels between host buffers and layer planes, converting between 8-bit and 16-bit channels
 * where the formats differ. Functions that assume the canvas's layout get their plane from
 * canvas_plane(), which refuses a layer of any other shape; the RGBA32 loaders and
 * get_rgba32_layer() go through load_target() and accept other sizes. Weighted loads take a weight
 * per canvas pixel from the texture map and the selection mask, then store, skip or blend. Strides
 * given by callers count bytes, while the pitch of a layer counts 16-bit values, so it is doubled
 * wherever it is passed as a stride.
 */
#include "layers/pixel_exchange.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/arith.h"
#include "core/engine.h"
#include "layers/mask_weight.h"
#include "layers/merging.h"

namespace vel {

namespace {

// Steps in bytes, so a stride need not be a multiple of the pixel size and may be negative for
// bottom-up images: with stride -16, row 2 starts 32 bytes before `base`. The product is formed in
// ptrdiff_t because row * stride can exceed 32 bits.
template <class T>
T* row_at(T* base, int32_t stride, int32_t row) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(row) * stride);
}

// A layer as the RGBA32 loaders see it: its own width, height and pitch. A
// weighted load is cut to the canvas so that the weight (indexed by canvas
// position) stays inside the mask and the texture map; an unweighted one
// reaches the whole layer, so a layer rebuilt at another size than the
// canvas can be stored in full.
struct LoadTarget {
    uint16_t* px = nullptr;
    // The size in pixels that a load may touch, after any cut to the canvas.
    int32_t w = 0, h = 0;
    // Counted in 16-bit values, not bytes.
    std::ptrdiff_t pitch = 0;
    // When set, loads change colour and leave alpha alone.
    bool lock = false;
};

// Fills `t` and tells whether it may be used. On false `t` can be partly filled, so callers must
// drop it.
bool load_target(Engine& e, int32_t slot, bool to_canvas, LoadTarget& t) {
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    if (!s) return false;
    t.w = to_canvas ? std::min(s->width, e.doc.W) : s->width;
    t.h = to_canvas ? std::min(s->height, e.doc.H) : s->height;
    t.pitch = s->pitch;
    t.lock = s->alphaLock != 0;
    t.px = s->pixels.data();
    // Also keeps h - 1 below from going negative.
    if (t.w <= 0 || t.h <= 0 || t.pitch < 4 * t.w) return false;
    // The last row needs only its own pixels, not a full pitch: w = 10, h = 3 and pitch 64 need 64
    // * 2 + 40 = 168 values.
    return s->pixels.size() >= static_cast<std::size_t>(t.pitch) * static_cast<std::size_t>(t.h - 1) +
                                   static_cast<std::size_t>(t.w) * 4;
}

MaskTextureWeight weight_for(const Engine& e, bool weighted) {
    // The default weight has no inputs, so active() is false and callers take their unweighted
    // path.
    if (!weighted) return {};
    return mask_texture_weight(e);
}

// Alpha is left to the caller, since the lock and the weight decide what happens to it.
inline void copy_colour(uint16_t* d, const uint8_t* s) {
    d[0] = to16(s[0]);
    d[1] = to16(s[1]);
    d[2] = to16(s[2]);
}

// Runs `op(d, s, canvas_index)` over a clipped block of a load target.
template <class Op>
void for_block(const LoadTarget& t, int32_t canvas_w, const uint8_t* src, int32_t stride, int32_t x,
               int32_t y, int32_t w, int32_t h, Op op) {
    // Summed in 64 bits, as x + w from a host can overflow 32.
    const int64_t right = std::min<int64_t>(int64_t{x} + w, t.w);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + h, t.h);
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    // Catches blocks wholly outside the target and also zero or negative sizes.
    if (left >= right || top >= bottom) return;
    for (int32_t row = top; row < bottom; ++row) {
        // The part cut off at the left or top is skipped in the source too: with x = -3 the first
        // column read is 3 pixels, or 12 bytes, into the source row.
        const uint8_t* s =
            src + static_cast<std::ptrdiff_t>(row - y) * stride + static_cast<std::ptrdiff_t>(left - x) * 4;
        uint16_t* d = t.px + row * t.pitch + static_cast<std::ptrdiff_t>(left) * 4;
        // Built on the canvas width, not the layer's, because the mask and the texture map are
        // laid out that way. It is valid as a weight index only for a target cut to the canvas.
        std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(canvas_w) + left;
        for (int64_t col = left; col < right; ++col, s += 4, d += 4, ++index) op(d, s, index);
    }
}

}  // namespace

// Collects the inputs that take part now. A map or mask with fewer values than the canvas has
// pixels is ignored, so at() can be called for every canvas position. The result points into the
// engine's buffers and must not outlive them.
MaskTextureWeight mask_texture_weight(const Engine& e) {
    MaskTextureWeight w;
    const std::size_t n = e.doc.pixel_count();
    if (n == 0) return w;
    if (e.paint.texture_map && e.paint.texture_map.size() >= n) w.texture = e.paint.texture_map.data();
    if (e.mask.enabled && e.mask.values && e.mask.values.size() >= n) w.mask = e.mask.values.data();
    return w;
}

// On success callers may index W x H pixels with layer_stride and need no bounds checks of their
// own.
uint16_t* canvas_plane(Engine& e, int32_t slot) {
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    // The shape must match, not only the amount of memory: a 200 x 300 layer
    // holds as many pixels as a 300 x 200 canvas, but its rows are elsewhere.
    if (!s || e.doc.pixel_count() == 0 || s->width != e.doc.W || s->height != e.doc.H ||
        s->pitch != e.doc.layer_stride || s->pixels.size() < e.doc.pixel_count() * 4)
        return nullptr;
    return s->pixels.data();
}

uint16_t* current_canvas_plane(Engine& e) {
    // current_index starts at 0, a valid slot, so the pointer is what tells whether a layer has
    // been selected.
    if (!e.layers.current) return nullptr;
    return canvas_plane(e, e.layers.current_index);
}

void get_rgba64_layer_rect(Engine& e, uint16_t* dst, int32_t stride, int32_t slot, int32_t x, int32_t y,
                           int32_t w, int32_t h) {
    const uint16_t* plane = canvas_plane(e, slot);
    const CanvasClip c = e.doc.clip_to_canvas(x, y, w, h);
    // The buffer spans h rows of `stride` bytes, which must be addressable.
    const uint64_t span =
        static_cast<uint64_t>(h) * static_cast<uint64_t>(stride < 0 ? -int64_t{stride} : stride);
    if (!plane || !dst || c.empty() || span > static_cast<uint64_t>(PTRDIFF_MAX)) return;
    for (int32_t r = 0; r < c.h; ++r) {
        const uint16_t* row =
            plane + static_cast<std::size_t>(c.y + r) * static_cast<std::size_t>(e.doc.layer_stride) +
            static_cast<std::size_t>(c.x) * 4;
        // Eight bytes per pixel, four 16-bit channels. Parts of the buffer that fall outside the
        // canvas keep their contents.
        std::memcpy(row_at(dst, stride, c.dy + r) + static_cast<std::size_t>(c.dx) * 4, row,
                    static_cast<std::size_t>(c.w) * 8);
    }
}

void load_rgba32_layer(Engine& e, const uint8_t* src, int32_t stride, int32_t slot, int32_t x, int32_t y,
                       int32_t w, int32_t h, bool weighted) {
    // Worked out before the target, because an active weight is what makes load_target() cut the
    // layer to the canvas.
    const MaskTextureWeight weight = weight_for(e, weighted);
    LoadTarget t;
    if (!src || !load_target(e, slot, weight.active(), t)) return;
    const bool lock = t.lock;
    if (!weight.active()) {
        for_block(t, e.doc.W, src, stride, x, y, w, h, [lock](uint16_t* d, const uint8_t* s, std::size_t) {
            if (lock) {
                // A locked layer takes the colour even of a transparent source pixel, as its alpha
                // stays.
                copy_colour(d, s);
            } else if (s[3] == 0) {
                // Without the lock, a transparent source pixel clears the target to all zeros.
                d[0] = d[1] = d[2] = d[3] = 0;
            } else {
                copy_colour(d, s);
                d[3] = to16(s[3]);
            }
        });
        return;
    }
    for_block(t, e.doc.W, src, stride, x, y, w, h,
              [lock, &weight](uint16_t* d, const uint8_t* s, std::size_t i) {
                  const uint32_t W = weight.at(i);
                  // Full weight has to bypass the blend, which rounds down: weighted_blend(255, d,
                  // 65535) gives 65278, not 65535.
                  if (W == 65535u) {
                      copy_colour(d, s);  // a transparent source keeps its colour here
                      if (!lock) d[3] = to16(s[3]);
                  } else if (W == 0) {
                  } else if (d[3] == 0) {
                      // The colour under a transparent target does not show, so it is replaced
                      // rather than mixed in, and only alpha carries the weight: source alpha 255
                      // at W = 32768 gives 32640.
                      copy_colour(d, s);
                      if (!lock) d[3] = static_cast<uint16_t>((s[3] * W) >> 8);
                  } else if (s[3] == 0) {
                      // A transparent source only fades the target and leaves its colour: alpha
                      // 65535 at W = 16384 drops to 49150.
                      if (!lock) d[3] = static_cast<uint16_t>((d[3] * (65535u - W)) >> 16);
                  } else {
                      // For s = 200, d = 10000 and W = 32768 the sum is 6553600 + 1279960, which
                      // shifted right by 8 gives 30599.
                      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint16_t>(weighted_blend(s[k], d[k], W));
                      if (!lock) d[3] = static_cast<uint16_t>(weighted_blend(s[3], d[3], W));
                  }
              });
}

// Differs from load_rgba32_layer() in how it treats transparency: a source pixel with alpha 0
// still delivers its colour, weighted or not, and the special case for a transparent target
// applies only when `fill_empty` is set.
void load_rgba32_layer_at_origin(Engine& e, const uint8_t* src, int32_t stride, int32_t slot, int32_t w,
                                 int32_t h, bool weighted, bool fill_empty) {
    const MaskTextureWeight weight = weight_for(e, weighted);
    const bool active = weight.active();
    LoadTarget t;
    if (!src || !load_target(e, slot, active, t)) return;
    const bool lock = t.lock;
    for_block(t, e.doc.W, src, stride, 0, 0, w, h, [&](uint16_t* d, const uint8_t* s, std::size_t i) {
        // An inactive weight counts as full, so one chain of cases serves both kinds of load.
        const uint32_t W = active ? weight.at(i) : 65535u;
        if (W == 65535u) {
            copy_colour(d, s);
            if (!lock) d[3] = to16(s[3]);
        } else if (W == 0) {
        } else if (fill_empty && d[3] == 0) {
            copy_colour(d, s);
            if (!lock) d[3] = static_cast<uint16_t>((s[3] * W) >> 8);
        } else {
            // Without `fill_empty` this also mixes in the hidden colour of transparent target
            // pixels.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint16_t>(weighted_blend(s[k], d[k], W));
            if (!lock) d[3] = static_cast<uint16_t>(weighted_blend(s[3], d[3], W));
        }
    });
}

// Loads colour into the current layer and never touches alpha, so transparent pixels stay
// transparent. The source must supply H rows of 3 * W bytes.
void load_rgb24(Engine& e, const uint8_t* src, int32_t stride, bool weighted) {
    uint16_t* plane = current_canvas_plane(e);
    if (!plane || !src) return;
    const MaskTextureWeight weight = weight_for(e, weighted);
    for (int32_t y = 0; y < e.doc.H; ++y) {
        const uint8_t* s = row_at(src, stride, y);
        uint16_t* d = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.layer_stride);
        std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.W);
        for (int32_t x = 0; x < e.doc.W; ++x, s += 3, d += 4, ++i) {
            const uint32_t W = weight.active() ? weight.at(i) : 65535u;
            if (W == 65535u) {
                copy_colour(d, s);
            } else if (W != 0) {
                // Weight 0 falls through both tests and leaves the pixel as it was.
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint16_t>(weighted_blend(s[k], d[k], W));
            }
        }
    }
}

// Uses the first byte of each RGB triple as the new alpha and ignores the other two, so it suits
// grey images.
void load_rgb24_to_alpha(Engine& e, const uint8_t* src, int32_t stride, bool weighted) {
    uint16_t* plane = current_canvas_plane(e);
    if (!plane || !src) return;
    const MaskTextureWeight weight = weight_for(e, weighted);
    for (int32_t y = 0; y < e.doc.H; ++y) {
        const uint8_t* s = row_at(src, stride, y);
        uint16_t* d = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.layer_stride);
        std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.W);
        for (int32_t x = 0; x < e.doc.W; ++x, s += 3, d += 4, ++i) {
            if (d[3] == 0) continue;  // only pixels that already show take the new alpha
            const uint32_t W = weight.active() ? weight.at(i) : 65535u;
            if (W == 65535u) {
                d[3] = to16(s[0]);
            } else if (W != 0) {
                // A source of 0 at W = 32768 takes alpha 65535 down to 32766.
                d[3] = static_cast<uint16_t>(weighted_blend(s[0], d[3], W));
            }
        }
    }
}

int32_t get_rgba32_layer(Engine& e, uint8_t* dst, int32_t stride, int32_t slot) {
    // A layer of another size than the canvas (rebuilt by a geometry
    // operation, before the host has resized the canvas) gives the part of it
    // that lies on the canvas, read with its own row pitch.
    LoadTarget t;
    // Passing true cuts the size to the canvas, so a larger layer cannot write more rows or
    // columns than the canvas has.
    if (!dst || !load_target(e, slot, true, t)) return 0;
    rgba64_to_8bit(t.px, static_cast<int32_t>(t.pitch * 2), dst, stride, t.w, t.h, 4);
    // The number of rows written, which is less than the canvas height for a shorter layer; 0
    // means nothing was written.
    return t.h;
}

void get_rgb24_layer(Engine& e, uint8_t* dst, int32_t stride, int32_t slot, bool from_alpha) {
    const uint16_t* plane = canvas_plane(e, slot);
    if (!plane || !dst) return;
    if (!from_alpha) {
        rgba64_to_8bit(plane, e.doc.layer_stride * 2, dst, stride, e.doc.W, e.doc.H, 3);
        return;
    }
    for (int32_t y = 0; y < e.doc.H; ++y) {
        const uint16_t* s =
            plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.layer_stride);
        uint8_t* d = row_at(dst, stride, y);
        // Alpha goes into all three channels, giving a grey picture of it.
        for (int32_t x = 0; x < e.doc.W; ++x, s += 4, d += 3) d[0] = d[1] = d[2] = to8(s[3]);
    }
}

void get_rgba64_layer(Engine& e, uint16_t* dst, int32_t stride, int32_t slot) {
    if (canvas_plane(e, slot)) get_rgba64_layer_rect(e, dst, stride, slot, 0, 0, e.doc.W, e.doc.H);
}

// Stores all four channels without consulting alphaLock. Returns the canvas height, or 0 when
// nothing was stored.
int32_t set_rgba64_layer(Engine& e, const uint16_t* src, int32_t stride, int32_t slot) {
    uint16_t* plane = canvas_plane(e, slot);
    if (!plane || !src) return 0;
    for (int32_t y = 0; y < e.doc.H; ++y)
        std::memcpy(plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.layer_stride),
                    row_at(src, stride, y), static_cast<std::size_t>(e.doc.W) * 8);
    return e.doc.H;
}

// Both strides are in bytes. `channels` is the size of a target pixel in bytes.
void rgba64_to_8bit(const uint16_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride, int32_t w,
                    int32_t h, int32_t channels) {
    if (!src || !dst) return;
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* s = row_at(src, src_stride, y);
        uint8_t* d = row_at(dst, dst_stride, y);
        if (channels == 4) {
            // Whole layers go through here: one flat loop the compiler vectorises.
            const std::size_t n = static_cast<std::size_t>(w) * 4;
            for (std::size_t i = 0; i < n; ++i) d[i] = to8(s[i]);
            continue;
        }
        // The source always advances by four values, so with 3 channels alpha is skipped.
        for (int32_t x = 0; x < w; ++x, s += 4, d += channels)
            for (int32_t k = 0; k < channels; ++k) d[k] = to8(s[k]);
    }
}

// Keeps the high byte of each channel, red on top: 0x1234, 0x5678, 0x9ABC, 0xDEF0 give 0x12569ADE.
// Red of 0x8000 or more makes the result negative.
int32_t rgba_form(const uint16_t* px) {
    const uint32_t v = (uint32_t{px[0]} >> 8) << 24 | (uint32_t{px[1]} >> 8) << 16 |
                       (uint32_t{px[2]} >> 8) << 8 | (uint32_t{px[3]} >> 8);
    return static_cast<int32_t>(v);
}

int32_t color_form(const uint16_t* px) {
    // Any alpha below 256 counts as transparent. The -1 cannot be mistaken for a colour, whose top
    // byte is zero.
    if ((px[3] >> 8) == 0) return -1;
    return static_cast<int32_t>((uint32_t{px[0]} >> 8) << 16 | (uint32_t{px[1]} >> 8) << 8 |
                                (uint32_t{px[2]} >> 8));
}

void clear_rgba64(uint16_t* dst, int32_t stride, int32_t w, int32_t h, const uint16_t value[4]) {
    if (!dst) return;
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* d = row_at(dst, stride, y);
        for (int32_t x = 0; x < w; ++x, d += 4) std::memcpy(d, value, 8);
    }
}

// Writes alpha too, even on a layer with alphaLock set.
void clear_current_layer(Engine& e, int32_t r, int32_t g, int32_t b, int32_t a) {
    const uint16_t value[4] = {to16(static_cast<uint32_t>(r)), to16(static_cast<uint32_t>(g)),
                               to16(static_cast<uint32_t>(b)), to16(static_cast<uint32_t>(a))};
    if (uint16_t* plane = current_canvas_plane(e))
        clear_rgba64(plane, e.doc.layer_stride * 2, e.doc.W, e.doc.H, value);
}

// The 8-bit twin of clear_rgba64(): bytes between the end of a row and the next stride stay
// untouched.
void clear_rgba32(uint8_t* dst, int32_t stride, int32_t w, int32_t h, const uint8_t value[4]) {
    if (!dst) return;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = row_at(dst, stride, y);
        for (int32_t x = 0; x < w; ++x, d += 4) std::memcpy(d, value, 4);
    }
}

// `channel` must be 0 to 3, as it is added to the offset unchecked. The result is the raw 16-bit
// value; 0 also stands for a point off the canvas or no usable current layer.
int32_t current_channel_at(Engine& e, int32_t x, int32_t y, int32_t channel) {
    const uint16_t* plane = current_canvas_plane(e);
    if (!plane || x < 0 || y < 0 || x >= e.doc.W || y >= e.doc.H) return 0;
    return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(e.doc.layer_stride) +
                 static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(channel)];
}

}  // namespace vel
