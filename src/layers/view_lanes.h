// The view renderer's stacking over groups of V::kLanes chunk pixels (see
// blend_lanes.h for V). The scalar form's per-pixel cases (skip a transparent
// pixel, take the source over an empty result, let an almost opaque Normal
// pixel replace it, blend) become lane masks; a group whose lanes all skip or
// all take never reaches the floating-point stage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "layers/blend_lanes.h"
#include "layers/blend_modes.h"
#include "layers/view_chunk.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel::lanes {

template <class T>
inline T load_vec(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
inline void store_vec(void* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

constexpr bool is_texturize_view(int32_t mode) {
    return mode == kTexturize || mode == kTexturize2 || mode == kTexturize3;
}

// The entry's pixels of chunk positions k.. of a row: `n` of them, the rest
// of the group zero.
template <class V>
inline void load_row_group(const uint16_t* row, const RowSpan& span, int32_t k, int32_t n,
                           typename V::U c[4]) {
    constexpr int32_t W = V::kLanes;
    const uint16_t* p = row + 4 * static_cast<std::ptrdiff_t>(span.x0 + k * span.step);
    if (span.step == 1 && n == W) {
        V::load(p, c);
        return;
    }
    uint16_t buf[4 * W] = {};
    for (int32_t j = 0; j < n; ++j)
        std::memcpy(buf + 4 * j, p + 4 * static_cast<std::ptrdiff_t>(j) * span.step, 8);
    V::load(buf, c);
}

// Asks for the same group of the chunk after this one, so that its lines
// arrive while the other entries are laid over this chunk: each entry's rows
// are too short a run for the processor's own prefetching to pick up. A
// prefetch never faults, even past the plane's end; the address is made as an
// integer so that no out-of-range pointer is ever formed.
template <class V>
inline void prefetch_next_chunk(const uint16_t* row, const RowSpan& span, int32_t k) {
    constexpr std::ptrdiff_t kLine = 64;
    const std::ptrdiff_t step = span.step;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(row) +
                              static_cast<std::uintptr_t>(8 * (span.x0 + (k + kViewChunk) * step));
    const std::ptrdiff_t bytes = 8 * step * V::kLanes;
    for (std::ptrdiff_t off = 0; off < bytes; off += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(at + static_cast<std::uintptr_t>(off)));
}

template <class V, int32_t C, bool kOpaque>
void view_rows(const ViewEntry& en, const uint16_t* row, const uint16_t* mask_row, const RowSpan& span,
               ViewChunk& acc) {
    using U = typename V::U;
    using I = typename V::I;
    using F = typename V::F;
    constexpr int32_t W = V::kLanes;
    constexpr bool kAlpha = C >= kAlphaFilter && C <= kLuminanceAlphaInvert;
    constexpr int32_t kStage2 = kAlpha ? kNormal : C;
    constexpr bool kTex2Modes = C == kAlphaShaderTexture2 || C == kAlphaHighlightTexture2;
    const bool skips_clear = skips_transparent_source(en.mode);
    const I replaces = I{} + (en.mode == kNormal ? -1 : 0);
    const uint32_t opacity = en.opacity;
    I lane;
    for (int32_t j = 0; j < W; ++j) lane[j] = j;

    for (int32_t k = 0; k < span.count; k += W) {
        const int32_t n = span.count - k < W ? span.count - k : W;
        const I valid = lane < n;
        prefetch_next_chunk<V>(row, span, k);
        U p[4];
        load_row_group<V>(row, span, k, n, p);
        U a = p[3];
        I active = valid;
        if constexpr (kOpaque) {
            a = U{} + 65535u;
        } else {
            if (skips_clear) active &= a != 0u;
            if (V::none(active)) continue;
            if (mask_row) {
                U m[4];
                load_row_group<V>(mask_row, span, k, n, m);
                const U weighted = (a * div3<V>(m[0] + m[1] + m[2])) >> 16;
                a = m[3] > 0u ? weighted : a;
            }
        }
        Src<V> src{p[0], p[1], p[2], (a * opacity) >> 8};
        I tex2;
        stage1<V, C>(src, tex2);

        I use_int = load_vec<I>(acc.use_int + k);
        F fa = load_vec<F>(acc.a + k);
        // After the first blend most groups hold floating-point results only:
        // their integer forms are not written back unless a lane takes.
        const bool all_float = V::none(use_int);
        U ai[4];
        for (int c = 0; c < 4; ++c) ai[c] = load_vec<U>(acc.i[c] + k);
        const I empty = use_int ? (ai[3] == 0u) : (fa == 0.0f);
        const I replace = ~empty & replaces & (src.u >= 0xFF00u);
        const I take = active & (empty | replace);
        const bool takes = !V::none(take);
        if (takes) {
            // What an empty result takes: nothing where the stage-2 mode is a
            // Texturize one, else the source; a replacing pixel takes the
            // source made opaque. The integers keep 16 bits, as the scalar
            // form's do.
            const I cleared = is_texturize_view(C) ? (empty == empty) : tex2;
            const U taken[4] = {src.r & 0xFFFFu, src.g & 0xFFFFu, src.b & 0xFFFFu, src.u & 0xFFFFu};
            for (int c = 0; c < 4; ++c) {
                const U over_empty = cleared ? U{} : taken[c];
                const U t = empty ? over_empty : (c == 3 ? U{} + 65535u : taken[c]);
                ai[c] = take ? t : ai[c];
            }
        }

        // A Texturize3 entry can only be the stroke in progress: the view
        // shows the colour below unchanged.
        const I blends = C == kTexturize3 ? I{} : (active & ~take);
        if (!V::none(blends)) {
            F fc[3];
            for (int c = 0; c < 3; ++c) fc[c] = load_vec<F>(acc.c[c] + k);
            // Integer results become floating point where they blend (most
            // are floating point already after the first blend).
            if (!all_float && !V::none(use_int & blends)) {
                for (int c = 0; c < 3; ++c) fc[c] = use_int ? small_to_float<V>(ai[c]) / 65280.0f : fc[c];
                fa = use_int ? small_to_float<V>(ai[3]) / 65535.0f : fa;
            }
            Dst<V> d;
            d.Da = fa;
            for (int c = 0; c < 3; ++c) {
                d.Dc[c] = fc[c] * d.Da;
                d.d[c] = fc[c];
            }
            const Mixed<V> b =
                stage2_lanes<V, kStage2, kTex2Modes>(src, to_float<V>(src.u) / 65535.0f, d, tex2);
            const F na = clamp01<V>(b.Ao);
            if (V::all(blends)) {
                for (int c = 0; c < 3; ++c) store_vec(acc.c[c] + k, clamp01<V>(b.X[c] / na));
                store_vec(acc.a + k, na);
            } else {
                for (int c = 0; c < 3; ++c) {
                    const F nc = clamp01<V>(b.X[c] / na);
                    store_vec(acc.c[c] + k, blends ? nc : load_vec<F>(acc.c[c] + k));
                }
                store_vec(acc.a + k, blends ? na : load_vec<F>(acc.a + k));
            }
            use_int = blends ? I{} : use_int;
        }
        if (!takes && all_float) continue;  // nothing else changed
        use_int = take ? (I{} - 1) : use_int;
        store_vec(acc.use_int + k, use_int);
        for (int c = 0; c < 4; ++c) store_vec(acc.i[c] + k, ai[c]);
    }
}

// The finish of a stacked chunk (scalar: finish_pixel in render.cpp): the
// composed 16-bit pixel, the trace layer mixed in, the checkerboard under
// what is not opaque, the tint where the mask closes, packed B, G, R.
template <class V, bool kTrace, bool kTint>
void view_finish(const ViewFinish& f, const ViewChunk& acc, const RowSpan& span, uint32_t* bgr) {
    using U = typename V::U;
    using I = typename V::I;
    using F = typename V::F;
    constexpr int32_t W = V::kLanes;
    I lane;
    for (int32_t j = 0; j < W; ++j) lane[j] = j;
    const U cy_cell = U{} + static_cast<uint32_t>(f.cy / 32);
    for (int32_t k = 0; k < span.count; k += W) {
        const int32_t n = span.count - k < W ? span.count - k : W;
        const I use_int = load_vec<I>(acc.use_int + k);
        U px[4];
        for (int c = 0; c < 3; ++c)
            px[c] = use_int ? load_vec<U>(acc.i[c] + k) : to_uint<V>(load_vec<F>(acc.c[c] + k) * 65280.0f);
        px[3] = use_int ? load_vec<U>(acc.i[3] + k) : to_uint<V>(load_vec<F>(acc.a + k) * 65535.0f);
        if constexpr (kTrace) {
            U t[4];
            load_row_group<V>(f.trace_row, span, k, n, t);
            for (int c = 0; c < 3; ++c) px[c] = (t[c] + px[c]) >> 1;
        }
        const I cx = span.x0 + (k + lane) * span.step;
        const I odd = (((reinterpret_cast<const U&>(cx) >> 5) + cy_cell) & 1u) != 0u;
        const U a = px[3];
        const I under = a < 65535u;
        if (!V::none(under)) {
            const U cell = odd ? U{} + 0x9FFFu : U{} + 0xFFFFu;
            const U below = (cell * (65535u - a)) >> 8;
            for (int c = 0; c < 3; ++c) px[c] = under ? (((a * px[c]) >> 8) + below) >> 8 : px[c];
        }
        U out[3];
        for (int c = 0; c < 3; ++c) out[c] = (px[c] >> 8) & 0xFFu;
        if constexpr (kTint) {
            uint32_t mv[W];
            for (int32_t j = 0; j < W; ++j)
                mv[j] = j < n ? f.mask_row[span.x0 + (k + j) * span.step] : 0xFFFFu;
            U m = load_vec<U>(mv);
            const I tinted = m < 0xFFFFu;
            if (!V::none(tinted)) {
                if (f.halve) m = (m >> 1) + 0x7FFFu;
                for (int c = 0; c < 3; ++c) {
                    const U tint = odd ? U{} + f.tint_a[c] : U{} + f.tint_b[c];
                    const U mixed = ((((m * px[c]) >> 8) + (((65535u - m) * tint) >> 8)) >> 16) & 0xFFu;
                    out[c] = tinted ? mixed : out[c];
                }
            }
        }
        store_vec(bgr + k, out[2] | out[1] << 8 | out[0] << 16);
    }
}

template <class V>
struct ViewFinishTable {
    ViewFinishFn fn[2][2];  // [trace][tint]
};

template <class V>
constexpr ViewFinishTable<V> make_finish_table() {
    return {{{&view_finish<V, false, false>, &view_finish<V, false, true>},
             {&view_finish<V, true, false>, &view_finish<V, true, true>}}};
}

template <class V>
struct ViewRowTable {
    ViewRowFn fn[2][kLuminanceAlphaInvert + 1];
};

template <class V, int32_t... M>
constexpr ViewRowTable<V> make_view_table(std::integer_sequence<int32_t, M...>) {
    return {{{&view_rows<V, blend::canonical_mode(M), false>...},
             {&view_rows<V, blend::canonical_mode(M), true>...}}};
}

}  // namespace vel::lanes

#pragma GCC diagnostic pop
