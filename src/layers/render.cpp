#include "layers/render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/engine.h"
#include "core/row_bands.h"
#include "layers/blend_modes.h"
#include "layers/merge_modes.h"
#include "layers/view_chunk.h"
#include "platform/cpu.h"

namespace vel {
namespace {

constexpr int32_t kMaxViewEntries = 64;

struct ViewList {
    ViewEntry entries[kMaxViewEntries];
    int32_t count = 0;
    bool background = false;  // entry 0 is the background: always opaque, never masked
};

inline bool is_empty(const ViewChunk& acc, int32_t k) {
    return acc.use_int[k] ? acc.i[3][k] == 0 : acc.a[k] == 0.0f;
}

inline void to_float(ViewChunk& acc, int32_t k) {
    if (!acc.use_int[k]) return;
    for (int c = 0; c < 3; ++c) acc.c[c][k] = static_cast<float>(acc.i[c][k]) / 65280.0f;
    acc.a[k] = static_cast<float>(acc.i[3][k]) / 65535.0f;
    acc.use_int[k] = 0;
}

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

inline void take_integer(ViewChunk& acc, int32_t k, uint32_t r, uint32_t g, uint32_t b, uint32_t u) {
    acc.i[0][k] = static_cast<uint16_t>(r);
    acc.i[1][k] = static_cast<uint16_t>(g);
    acc.i[2][k] = static_cast<uint16_t>(b);
    acc.i[3][k] = static_cast<uint16_t>(u);
    acc.use_int[k] = -1;
}

// Lays one entry over a row of accumulators with the merge modes' per-mode
// arithmetic, the mode fixed for the whole row: C is the code the arithmetic
// runs for, the entry keeps its own code for the tests that name it. `row` and
// `mask_row` point at the canvas row. With kOpaque (the background) every
// pixel counts as opaque and the mask is not read.
template <int32_t C, bool kOpaque>
void stack_row(const ViewEntry& en, const uint16_t* row, const uint16_t* mask_row, const RowSpan& span,
               ViewChunk& acc) {
    constexpr int32_t kStage2 = blend::is_alpha_mode(C) ? kNormal : C;
    const bool skips_clear = skips_transparent_source(en.mode);
    const bool replaces = en.mode == kNormal;
    const uint32_t opacity = en.opacity;
    for (int32_t k = 0; k < span.count; ++k) {
        const std::size_t at = 4 * static_cast<std::size_t>(span.x0 + k * span.step);
        const uint16_t* p = row + at;
        uint32_t a = 65535;
        if constexpr (!kOpaque) {
            a = p[3];
            if (a == 0 && skips_clear) continue;
            if (mask_row) {
                const uint16_t* m = mask_row + at;
                if (m[3] > 0) a = (a * ((uint32_t{m[0]} + m[1] + m[2]) / 3u)) >> 16;
            }
        }
        blend::Source src{p[0], p[1], p[2], (a * opacity) >> 8};
        const int32_t L = blend::stage1<C>(src);
        if (is_empty(acc, k)) {
            if (blend::is_texturize(L))
                take_integer(acc, k, 0, 0, 0, 0);
            else
                take_integer(acc, k, src.r, src.g, src.b, src.u);
            continue;
        }
        if (replaces && src.u >= 0xFF00u) {
            // An almost opaque Normal entry covers whatever lies below.
            take_integer(acc, k, src.r, src.g, src.b, 65535);
            continue;
        }
        // A Texturize3 entry can only be the stroke in progress. Its commit
        // leaves the layer's colour as it is, so the view shows the colour
        // below unchanged too.
        if constexpr (C == kTexturize3) continue;
        to_float(acc, k);
        blend::Dest d;
        d.Da = acc.a[k];
        for (int i = 0; i < 3; ++i) {
            d.Dc[i] = acc.c[i][k] * d.Da;
            d.d[i] = acc.c[i][k];
        }
        const float Sa = static_cast<float>(src.u) / 65535.0f;
        const blend::Blended b =
            (L == C) ? blend::stage2<kStage2>(src, Sa, d) : blend::stage2<kTexturize2>(src, Sa, d);
        // Nothing is rounded between entries: the running result stays in
        // single precision.
        acc.a[k] = blend::clamp01(b.Ao);
        for (int i = 0; i < 3; ++i) acc.c[i][k] = blend::clamp01(b.X[i] / acc.a[k]);
    }
}

template <bool kOpaque, int32_t... M>
constexpr std::array<ViewRowFn, sizeof...(M)> row_table(std::integer_sequence<int32_t, M...>) {
    return {&stack_row<blend::canonical_mode(M), kOpaque>...};
}

constexpr auto kRows = row_table<false>(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});
constexpr auto kOpaqueRows =
    row_table<true>(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});

}  // namespace

ViewRowFn view_rows_scalar(int32_t code, bool opaque) {
    const std::size_t at = static_cast<std::size_t>(code);
    return opaque ? kOpaqueRows[at] : kRows[at];
}

namespace {

// The widest form of the rows the processor runs; every form gives the
// scalar rows' bits.
inline ViewRowFn row_function(int32_t mode, bool opaque, platform::Isa isa) {
    const int32_t code = blend::canonical_mode(mode);
    ViewRowFn fn = nullptr;
    if (isa >= platform::Isa::kAvx2) fn = view_rows_avx2(code, opaque);
    if (!fn && isa >= platform::Isa::kSse2) fn = view_rows_sse2(code, opaque);
    return fn ? fn : view_rows_scalar(code, opaque);
}

// The composed 16-bit pixel after the stack.
inline void resolve(const ViewChunk& acc, int32_t k, uint32_t px[4]) {
    if (acc.use_int[k]) {
        for (int c = 0; c < 4; ++c) px[c] = acc.i[c][k];
        return;
    }
    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint32_t>(acc.c[c][k] * 65280.0f);
    px[3] = static_cast<uint32_t>(acc.a[k] * 65535.0f);
}

// Trace, checkerboard and mask tint of one composed pixel; returns
// B | G << 8 | R << 16.
template <bool kTrace, bool kTint>
inline uint32_t finish_pixel(const ViewFinish& f, int32_t cx, uint32_t px[4]) {
    if constexpr (kTrace) {
        const uint16_t* t = f.trace_row + 4 * static_cast<std::size_t>(cx);
        for (int c = 0; c < 3; ++c) px[c] = (t[c] + px[c]) >> 1;
    }
    const uint32_t odd = static_cast<uint32_t>((cx / 32 + f.cy / 32) & 1);
    const uint32_t a = px[3];
    if (a < 65535) {
        const uint32_t cell = odd ? 0x9FFF : 0xFFFF;
        for (int c = 0; c < 3; ++c) px[c] = (((a * px[c]) >> 8) + ((cell * (65535 - a)) >> 8)) >> 8;
    }
    uint8_t out[3];  // R, G, B
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(px[c] >> 8);
    if constexpr (kTint) {
        uint32_t m = f.mask_row[cx];
        if (m < 0xFFFF) {
            if (f.halve) m = (m >> 1) + 0x7FFF;
            const uint32_t* tint = odd ? f.tint_a : f.tint_b;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((((m * px[c]) >> 8) + (((65535 - m) * tint[c]) >> 8)) >> 16);
        }
    }
    return uint32_t{out[2]} | uint32_t{out[1]} << 8 | uint32_t{out[0]} << 16;
}

template <bool kTrace, bool kTint>
void finish_chunk(const ViewFinish& f, const ViewChunk& chunk, const RowSpan& span, uint32_t* bgr) {
    for (int32_t k = 0; k < span.count; ++k) {
        uint32_t px[4];
        resolve(chunk, k, px);
        bgr[k] = finish_pixel<kTrace, kTint>(f, span.x0 + k * span.step, px);
    }
}

// Writes finished pixels into output columns from `c` on, each written
// `repeat` times, never past column `cols`. Returns the next column.
int64_t write_chunk(const uint32_t* bgr, int32_t count, int32_t repeat, int64_t c, int64_t cols,
                    uint8_t* out) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t v = bgr[k];
        for (int32_t rep = 0; rep < repeat && c < cols; ++rep, ++c) {
            uint8_t* o = out + 3 * c;
            o[0] = static_cast<uint8_t>(v);
            o[1] = static_cast<uint8_t>(v >> 8);
            o[2] = static_cast<uint8_t>(v >> 16);
        }
    }
    return c;
}

}  // namespace

ViewFinishFn view_finish_scalar(bool trace, bool tint) {
    return trace ? (tint ? finish_chunk<true, true> : finish_chunk<true, false>)
                 : (tint ? finish_chunk<false, true> : finish_chunk<false, false>);
}

namespace {

inline ViewFinishFn finish_function(bool trace, bool tint, platform::Isa isa) {
    ViewFinishFn fn = nullptr;
    if (isa >= platform::Isa::kAvx2) fn = view_finish_avx2(trace, tint);
    if (!fn && isa >= platform::Isa::kSse2) fn = view_finish_sse2(trace, tint);
    return fn ? fn : view_finish_scalar(trace, tint);
}

// One render's geometry and settings, shared by its bands of rows.
struct ViewJob {
    Engine* e;
    const ViewList* list;
    uint8_t* bitmap;
    int32_t stride;
    int32_t x0, y0, n, dv, step, repeat;
    int64_t cols;
    int32_t stacked;
    platform::Isa isa;
};

// Output rows [first, last) of a render. Does nothing when the chunk cannot
// be allocated.
void render_rows(const ViewJob& job, int64_t first_row, int64_t last_row) {
    Engine& e = *job.e;
    const Document& d = e.doc;
    const ViewList& list = *job.list;
    uint8_t* const bitmap = job.bitmap;
    const int32_t stride = job.stride, x0 = job.x0, y0 = job.y0, n = job.n, dv = job.dv, step = job.step,
                  repeat = job.repeat, stacked = job.stacked;
    const int64_t cols = job.cols;
    const platform::Isa isa = job.isa;
    HeapBuffer<ViewChunk> acc;
    if (!acc.allocate(1)) return;
    ViewChunk& chunk = acc[0];

    const std::size_t pitch = static_cast<std::size_t>(d.layer_stride);
    const std::size_t values = d.pixel_count() * 4;
    const LayerSlot& trace = e.layers.slots[kTraceSlot];
    const bool tracing = d.tracing_mode != 0 && holds_canvas(trace, values);
    const bool tint =
        e.mask.display && e.mask.enabled && e.mask.values && e.mask.values.size() >= d.pixel_count();

    ViewFinish fin;
    for (int c = 0; c < 3; ++c) {
        fin.tint_a[c] = static_cast<uint32_t>(e.mask.tint_a[c]);
        fin.tint_b[c] = static_cast<uint32_t>(e.mask.tint_b[c]);
    }
    fin.halve = e.mask.overlay_mode == 0;
    const ViewFinishFn finish = finish_function(tracing, tint, isa);
    uint32_t bgr[kViewChunk];

    int32_t previous_cy = -1;
    for (int64_t r = first_row; r < last_row; ++r) {
        uint8_t* out = bitmap + static_cast<std::ptrdiff_t>(r) * stride;
        const int32_t cy = y0 + static_cast<int32_t>(n == dv ? r : (n < dv ? r * dv : r / n));
        if (cy == previous_cy) {
            // An enlarged canvas row repeats: its output row is the same bytes.
            std::memmove(out, out - stride, static_cast<std::size_t>(cols) * 3);
            continue;
        }
        previous_cy = cy;
        const std::size_t row_at = static_cast<std::size_t>(cy) * pitch;

        fin.trace_row = tracing ? trace.pixels.data() + row_at : nullptr;
        fin.mask_row =
            tint ? e.mask.values.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(d.W)
                 : nullptr;
        fin.cy = cy;
        // The row goes in chunks whose accumulators stay in the first-level
        // cache while every entry is laid over them.
        int64_t c = 0;
        for (int32_t first = 0; first < stacked; first += kViewChunk) {
            const RowSpan span{x0 + first * step, step, std::min(kViewChunk, stacked - first)};
            for (int32_t k = 0; k < kViewChunk; ++k) {
                chunk.use_int[k] = -1;
                chunk.i[0][k] = chunk.i[1][k] = chunk.i[2][k] = chunk.i[3][k] = 0;
                chunk.c[0][k] = chunk.c[1][k] = chunk.c[2][k] = chunk.a[k] = 0.0f;
            }
            for (int32_t i = 0; i < list.count; ++i) {
                const ViewEntry& en = list.entries[i];
                const uint16_t* row = en.pixels + row_at;
                const bool opaque = i == 0 && list.background;
                const uint16_t* mask_row = (en.mask && !opaque) ? en.mask + row_at : nullptr;
                row_function(en.mode, opaque, isa)(en, row, mask_row, span, chunk);
            }
            finish(fin, chunk, span, bgr);
            c = write_chunk(bgr, span.count, repeat, c, cols, out);
        }
    }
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
    ViewJob job;
    job.e = &e;
    job.list = &list;
    job.bitmap = bitmap;
    job.stride = stride;
    job.x0 = x0;
    job.y0 = y0;
    job.n = n;
    job.dv = dv;
    job.step = step;
    job.repeat = repeat;
    job.cols = cols;
    job.stacked = stacked;
    job.isa = platform::isa_level();

    // Bands of output rows, each with its own chunk; a band starts its own
    // run of repeated rows, so the bytes do not depend on the split.
    for_row_bands(e.core.thread_count, rows, 8,
                  [&](int64_t first, int64_t last) { render_rows(job, first, last); });
}

}  // namespace vel
