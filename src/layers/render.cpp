#include "layers/render.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "layers/merge_modes.h"

namespace vel {
namespace {

constexpr int32_t kMaxViewEntries = 64;

// One shown entry of the stack, lowest first.
struct ViewEntry {
    const uint16_t* pixels = nullptr;
    const uint16_t* mask = nullptr;  // the next entry's plane when it is a shown Layer Mask
    int32_t mode = 0;
    uint32_t opacity = 0;
};

struct ViewList {
    ViewEntry entries[kMaxViewEntries];
    int32_t count = 0;
    bool background = false;  // entry 0 is the background: always opaque, never masked
};

// The running result of one canvas pixel: the straight colour and alpha in
// single precision (colour 1 stands for 65280), the same pixel as 16-bit
// integers, and which of the two holds the result.
struct Accumulator {
    float c[3];
    float a;
    uint16_t i[4];
    bool use_int;
};

// A plane the view reads at canvas positions must hold the whole canvas; a
// slot sized otherwise is left out rather than read past its end.
bool holds_canvas(const LayerSlot& s, std::size_t values) {
    return s.pixels && s.pixels.size() >= values;
}

void build_view_list(Engine& e, ViewList& list) {
    const std::size_t values = e.doc.pixel_count() * 4;
    const LayerSlot* shown[kMaxViewEntries];
    const LayerSlot& paint = e.paint.paint_layer;
    const bool stroke = holds_canvas(paint, values);
    for (int32_t s = 1; s < kLayerSlots; ++s) {
        const LayerSlot& slot = e.layers.slots[s];
        if (holds_canvas(slot, values) && slot.visible && slot.mode != kTexturize3) {
            if (s == kBackgroundSlot) list.background = true;
            shown[list.count++] = &slot;
        }
        // The stroke in progress sits right above the current layer, even
        // when that layer is hidden or not drawn.
        if (stroke && s == e.layers.current_index) shown[list.count++] = &paint;
    }
    for (int32_t i = 0; i < list.count; ++i) {
        ViewEntry& en = list.entries[i];
        en.pixels = shown[i]->pixels.data();
        en.mode = shown[i]->mode;
        en.opacity = shown[i]->opacity;
        if (i + 1 < list.count && shown[i + 1]->mode == kLayerMask && shown[i + 1]->visible)
            en.mask = shown[i + 1]->pixels.data();
    }
}

inline float clamp01(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

inline void take_integer(Accumulator& acc, uint32_t r, uint32_t g, uint32_t b, uint32_t u) {
    acc.i[0] = static_cast<uint16_t>(r);
    acc.i[1] = static_cast<uint16_t>(g);
    acc.i[2] = static_cast<uint16_t>(b);
    acc.i[3] = static_cast<uint16_t>(u);
    acc.c[0] = static_cast<float>(r) / 65280.0f;
    acc.c[1] = static_cast<float>(g) / 65280.0f;
    acc.c[2] = static_cast<float>(b) / 65280.0f;
    acc.a = static_cast<float>(u) / 65535.0f;
    acc.use_int = true;
}

// PLACEHOLDER for the compositor's per-mode arithmetic (stage 1 and stage 2);
// replaced by the shared functions once they are available.
inline int32_t stage1(int32_t mode, uint32_t&, uint32_t&, uint32_t&, uint32_t&) {
    return mode;
}
inline void stage2(int32_t, uint32_t r, uint32_t g, uint32_t b, uint32_t u, float da, const float dc_plain[3],
                   float x[3], float& ao) {
    const float sa = static_cast<float>(u) / 65535.0f;
    const uint32_t src[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        const float sc = static_cast<float>(src[c]) * sa / 65280.0f;
        const float dc = dc_plain[c] * da;
        x[c] = sc + dc * (1.0f - sa);
    }
    ao = sa * (1.0f - da) + da;
}

// Lays one entry pixel (after stage 1, mode L) over the accumulator.
inline void combine(Accumulator& acc, int32_t L, uint32_t r, uint32_t g, uint32_t b, uint32_t u) {
    if (acc.a == 0.0f) {
        if (L == kTexturize || L == kTexturize2 || L == kTexturize3) {
            acc = Accumulator{};
            acc.use_int = true;
        } else {
            take_integer(acc, r, g, b, u);
        }
        return;
    }
    if (u >= 0xFF00 && L == kNormal) {
        take_integer(acc, r, g, b, 65535);
        return;
    }
    // A Texturize3 entry here can only be the stroke in progress; like the
    // commit, which leaves the layer's colour as it is, it changes nothing.
    if (L == kTexturize3) return;
    float x[3];
    float ao;
    stage2(L, r, g, b, u, acc.a, acc.c, x, ao);
    acc.a = clamp01(ao);
    for (int c = 0; c < 3; ++c) acc.c[c] = clamp01(x[c] / acc.a);
    acc.use_int = false;
}

// The geometry of one stacked row: `count` canvas pixels starting at column
// x0, `step` canvas columns apart.
struct RowSpan {
    int32_t x0;
    int32_t step;
    int32_t count;
};

// Stacks one entry over a row of accumulators. `row` and `mask_row` point at
// the canvas row; the mode is fixed for the whole row.
template <bool kOpaque>
void stack_row(const ViewEntry& en, const uint16_t* row, const uint16_t* mask_row, const RowSpan& span,
               Accumulator* acc) {
    const int32_t mode = en.mode;
    const bool skips_clear = mode <= 20;
    for (int32_t k = 0; k < span.count; ++k) {
        const std::size_t at = 4 * static_cast<std::size_t>(span.x0 + k * span.step);
        const uint16_t* p = row + at;
        uint32_t a = p[3];
        if (!kOpaque) {
            if (a == 0 && skips_clear) continue;
            if (mask_row) {
                const uint16_t* m = mask_row + at;
                if (m[3] > 0) a = (a * ((uint32_t{m[0]} + m[1] + m[2]) / 3)) >> 16;
            }
        } else {
            a = 65535;
        }
        uint32_t r = p[0], g = p[1], b = p[2];
        uint32_t u = (a * en.opacity) >> 8;
        const int32_t L = stage1(mode, r, g, b, u);
        combine(acc[k], L, r, g, b, u);
    }
}

// The composed 16-bit pixel after the stack.
inline void resolve(const Accumulator& acc, uint32_t px[4]) {
    if (acc.use_int) {
        for (int c = 0; c < 4; ++c) px[c] = acc.i[c];
        return;
    }
    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint32_t>(acc.c[c] * 65280.0f);
    px[3] = static_cast<uint32_t>(acc.a * 65535.0f);
}

struct Finish {
    const uint16_t* trace_row;  // null unless tracing
    const uint16_t* mask_row;   // null unless the mask is shown
    const MaskState* mask;
    int32_t cy;
};

// Trace, checkerboard and mask tint of one composed pixel; writes B, G, R.
inline void finish_pixel(const Finish& f, int32_t cx, uint32_t px[4], uint8_t out[3]) {
    if (f.trace_row) {
        const uint16_t* t = f.trace_row + 4 * static_cast<std::size_t>(cx);
        for (int c = 0; c < 3; ++c) px[c] = (t[c] + px[c]) >> 1;
    }
    const uint32_t odd = static_cast<uint32_t>((cx / 32 + f.cy / 32) % 2);
    const uint32_t a = px[3];
    if (a < 65535) {
        const uint32_t cell = odd ? 0x9FFF : 0xFFFF;
        for (int c = 0; c < 3; ++c) px[c] = (((a * px[c]) >> 8) + ((cell * (65535 - a)) >> 8)) >> 8;
    }
    if (f.mask_row) {
        uint32_t m = f.mask_row[cx];
        if (m < 0xFFFF) {
            if (f.mask->overlay_mode == 0) m = (m >> 1) + 0x7FFF;
            const int32_t* tint = odd ? f.mask->tint_a : f.mask->tint_b;
            for (int c = 0; c < 3; ++c)
                out[2 - c] = static_cast<uint8_t>(
                    (((m * px[c]) >> 8) + (((65535 - m) * static_cast<uint32_t>(tint[c])) >> 8)) >> 16);
            return;
        }
    }
    out[0] = static_cast<uint8_t>(px[2] >> 8);
    out[1] = static_cast<uint8_t>(px[1] >> 8);
    out[2] = static_cast<uint8_t>(px[0] >> 8);
}

}  // namespace

void render_view(Engine& e, uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) {
    const LayerSlot* current = e.layers.current;
    if (!current || !current->pixels || !bitmap) return;
    const Document& d = e.doc;
    const int32_t n = d.scale_n;
    const int32_t dv = d.scale_d;
    if (n < 1 || dv < 1) return;

    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    int64_t cw = w;
    int64_t ch = h;
    if (x0 + cw > d.W) cw = int64_t{d.W} - x0;
    if (y0 + ch > d.H) ch = int64_t{d.H} - y0;

    // Output size, canvas step between stacked pixels, and output repeats.
    int64_t cols = 0;
    int64_t rows = 0;
    int32_t step = 1;
    int32_t repeat = 1;
    if (n == dv) {
        cols = cw;
        rows = ch;
    } else if (n < dv) {
        cols = cw / dv;
        rows = ch / dv;
        step = dv;
    } else {
        cols = cw * n;
        rows = ch * n;
        repeat = n;
    }
    cols = std::min<int64_t>(cols, d.view_width);
    rows = std::min<int64_t>(rows, d.view_height);
    if (cols <= 0 || rows <= 0) return;
    const int32_t stacked = static_cast<int32_t>((cols + repeat - 1) / repeat);

    ViewList list;
    build_view_list(e, list);
    HeapBuffer<Accumulator> acc;
    if (!acc.allocate(static_cast<std::size_t>(stacked))) return;

    const std::size_t pitch = static_cast<std::size_t>(d.layer_stride);
    const std::size_t values = d.pixel_count() * 4;
    const LayerSlot& trace = e.layers.slots[kTraceSlot];
    const bool tracing = d.tracing_mode != 0 && holds_canvas(trace, values);
    const bool tint =
        e.mask.display && e.mask.enabled && e.mask.values && e.mask.values.size() >= d.pixel_count();
    const RowSpan span{x0, step, stacked};

    int32_t previous_cy = -1;
    for (int64_t r = 0; r < rows; ++r) {
        uint8_t* out = bitmap + static_cast<std::ptrdiff_t>(r) * stride;
        const int32_t cy = y0 + static_cast<int32_t>(n == dv ? r : (n < dv ? r * dv : r / n));
        if (cy == previous_cy) {
            // An enlarged canvas row repeats: its output row is the same bytes.
            std::memmove(out, out - stride, static_cast<std::size_t>(cols) * 3);
            continue;
        }
        previous_cy = cy;
        const std::size_t row_at = static_cast<std::size_t>(cy) * pitch;

        for (int32_t k = 0; k < stacked; ++k) {
            acc[k] = Accumulator{};
            acc[k].use_int = true;
        }
        for (int32_t i = 0; i < list.count; ++i) {
            const ViewEntry& en = list.entries[i];
            const uint16_t* row = en.pixels + row_at;
            if (i == 0 && list.background)
                stack_row<true>(en, row, nullptr, span, acc.data());
            else
                stack_row<false>(en, row, en.mask ? en.mask + row_at : nullptr, span, acc.data());
        }

        const Finish fin{
            tracing ? trace.pixels.data() + row_at : nullptr,
            tint ? e.mask.values.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(d.W)
                 : nullptr,
            &e.mask, cy};
        int64_t c = 0;
        for (int32_t k = 0; k < stacked; ++k) {
            const int32_t cx = x0 + k * step;
            uint32_t px[4];
            resolve(acc[k], px);
            uint8_t bgr[3];
            finish_pixel(fin, cx, px, bgr);
            for (int32_t rep = 0; rep < repeat && c < cols; ++rep, ++c) std::memcpy(out + 3 * c, bgr, 3);
        }
    }
}

}  // namespace vel
