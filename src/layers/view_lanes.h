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
        U ai[4];
        for (int c = 0; c < 4; ++c) ai[c] = load_vec<U>(acc.i[c] + k);
        F fc[3];
        for (int c = 0; c < 3; ++c) fc[c] = load_vec<F>(acc.c[c] + k);
        F fa = load_vec<F>(acc.a + k);

        const I empty = use_int ? (ai[3] == 0u) : (fa == 0.0f);
        const I replace = ~empty & replaces & (src.u >= 0xFF00u);
        const I take = active & (empty | replace);
        // What an empty result takes: nothing where the stage-2 mode is a
        // Texturize one, else the source; a replacing pixel takes the source
        // made opaque. The integers keep 16 bits, as the scalar form's do.
        const I cleared = is_texturize_view(C) ? (empty == empty) : tex2;
        const U taken[4] = {src.r & 0xFFFFu, src.g & 0xFFFFu, src.b & 0xFFFFu, src.u & 0xFFFFu};
        for (int c = 0; c < 4; ++c) {
            const U over_empty = cleared ? U{} : taken[c];
            const U t = empty ? over_empty : (c == 3 ? U{} + 65535u : taken[c]);
            ai[c] = take ? t : ai[c];
        }

        // A Texturize3 entry can only be the stroke in progress: the view
        // shows the colour below unchanged.
        const I blends = C == kTexturize3 ? I{} : (active & ~take);
        if (!V::none(blends)) {
            // Integer results become floating point where they blend (most
            // are floating point already after the first blend).
            if (!V::none(use_int & blends)) {
                for (int c = 0; c < 3; ++c) fc[c] = use_int ? small_to_float<V>(ai[c]) / 65280.0f : fc[c];
                fa = use_int ? small_to_float<V>(ai[3]) / 65535.0f : fa;
            }
            Dst<V> d;
            d.Da = fa;
            for (int c = 0; c < 3; ++c) {
                d.Dc[c] = fc[c] * d.Da;
                d.d[c] = fc[c];
            }
            const F Sa = to_float<V>(src.u) / 65535.0f;
            Mixed<V> b = stage2<V, kStage2>(src, Sa, d);
            if constexpr (kTex2Modes) {
                const Mixed<V> t = stage2<V, kTexturize2>(src, Sa, d);
                for (int c = 0; c < 3; ++c) b.X[c] = tex2 ? t.X[c] : b.X[c];
                b.Ao = tex2 ? t.Ao : b.Ao;
            }
            const F na = clamp01<V>(b.Ao);
            for (int c = 0; c < 3; ++c) {
                const F nc = clamp01<V>(b.X[c] / na);
                store_vec(acc.c[c] + k, blends ? nc : load_vec<F>(acc.c[c] + k));
            }
            store_vec(acc.a + k, blends ? na : load_vec<F>(acc.a + k));
            use_int = blends ? I{} : use_int;
        }
        use_int = take ? (I{} - 1) : use_int;
        store_vec(acc.use_int + k, use_int);
        for (int c = 0; c < 4; ++c) store_vec(acc.i[c] + k, ai[c]);
    }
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
