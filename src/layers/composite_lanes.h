// The compositor's rows over groups of V::kLanes pixels (see blend_lanes.h for
// V). Inside a group the pixels are taken apart into one vector per channel,
// computed, and put back together; the scalar form's early-outs (transparent
// source, transparent destination) become lane masks, and a group whose lanes
// all skip is left untouched. The last, partial group of a row goes through
// the same code on a padded copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "layers/blend_lanes.h"
#include "layers/blend_modes.h"
#include "layers/composite_job.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel::lanes {

// One group of pixels, a vector per channel. V::load and V::store take the
// group apart and put it back together; the lanes may hold the pixels in any
// order as long as both agree.
template <class V>
struct Pixels {
    typename V::U c[4];
};

template <class V>
inline Pixels<V> load_pixels(const uint16_t* p) {
    Pixels<V> out;
    V::load(p, out.c);
    return out;
}

template <class V>
inline void store_pixels(uint16_t* p, const Pixels<V>& px) {
    V::store(p, px.c);
}

constexpr bool is_texturize_code(int32_t mode) {
    return mode == kTexturize || mode == kTexturize2 || mode == kTexturize3;
}

// Whether code C's output alpha is Sa (1 - Da) + Da, which is exactly 1 over
// an opaque destination (Sa is finite, so Sa * 0 is 0).
template <int32_t C>
constexpr bool kOverOpaqueShortcut = [] {
    constexpr bool kAlpha = C >= kAlphaFilter && C <= kLuminanceAlphaInvert;
    constexpr int32_t L0 = kAlpha ? kNormal : C;
    return !is_texturize_code(L0) && L0 != kAdd && L0 != kSubtract && C != kAlphaShaderTexture2 &&
           C != kAlphaHighlightTexture2;
}();

// Stage 2 and the step back to 16 bits for the lanes over a destination that
// is not transparent. With kOpaque every destination alpha of the group is
// 65535: Da is then 1 without its division, Ao is 1 and X / Ao is X, which
// leaves four of the eleven divisions of a pixel out.
template <class V, int32_t C, bool kOpaque>
[[gnu::always_inline]] inline void mix_group(const Src<V>& src, typename V::I tex2, const Pixels<V>& d4,
                                             typename V::I empty, typename V::U out[4]) {
    using F = typename V::F;
    constexpr bool kAlpha = C >= kAlphaFilter && C <= kLuminanceAlphaInvert;
    constexpr int32_t L0 = kAlpha ? kNormal : C;
    constexpr bool kTex2Modes = C == kAlphaShaderTexture2 || C == kAlphaHighlightTexture2;
    constexpr bool kStraight = is_texturize_code(L0) || kTex2Modes;
    Dst<V> dst;
    dst.Da = kOpaque ? F{} + 1.0f : small_to_float<V>(d4.c[3]) / 65535.0f;
    for (int i = 0; i < 3; ++i) {
        const F dc = small_to_float<V>(d4.c[i]);
        dst.Dc[i] = (kOpaque ? dc : dc * dst.Da) / 65280.0f;
        dst.d[i] = kStraight ? dc / 65280.0f : F{};
    }
    const Mixed<V> b = stage2_lanes<V, L0, kTex2Modes>(src, to_float<V>(src.u) / 65535.0f, dst, tex2);
    if constexpr (kOpaque) {
        for (int i = 0; i < 3; ++i) out[i] = to_uint<V>(clamp01<V>(b.X[i]) * 65280.0f);
        out[3] = typename V::U{} + 65535u;
    } else {
        const F Ao = clamp01<V>(b.Ao);
        for (int i = 0; i < 3; ++i) out[i] = empty ? out[i] : to_uint<V>(clamp01<V>(b.X[i] / Ao) * 65280.0f);
        out[3] = empty ? out[3] : to_uint<V>(Ao * 65535.0f);
    }
}

// One group of lanes of canonical code C. Returns false when no lane is
// written (the destination stays as it was).
template <class V, int32_t C>
inline bool composite_group(const CompositeJob& job, const uint16_t* sp, const uint16_t* mp, uint16_t* dp) {
    using U = typename V::U;
    using I = typename V::I;

    const Pixels<V> sp4 = load_pixels<V>(sp);
    U a = sp4.c[3];
    I active = a == a;
    if (job.skip_transparent) {
        active = a != 0u;
        if (V::none(active)) return false;
    }
    if (mp) {
        const Pixels<V> m4 = load_pixels<V>(mp);
        const U weighted = (a * div3<V>(m4.c[0] + m4.c[1] + m4.c[2])) >> 16;
        a = m4.c[3] != 0u ? weighted : a;
    }
    Src<V> src{sp4.c[0], sp4.c[1], sp4.c[2], (a * job.opacity) >> 8};
    I tex2;
    stage1<V, C>(src, tex2);

    const Pixels<V> d4 = load_pixels<V>(dp);
    const I empty = d4.c[3] == 0u;
    if constexpr (C == kNormal && V::kLanes <= 4) {
        // A group of fully opaque Normal sources, the common case of a
        // painted layer: Sa is 1, so X is Sc and Ao is (1 - Da) + Da, which
        // is 1 for every destination alpha (the tests go through all of
        // them). Each channel is then trunc(clamp(c / 65280) * 65280), and
        // an empty destination takes the source as it is. Groups of four
        // only: of eight lanes too few groups are opaque throughout where
        // a layer is partly transparent, and the branch costs more than the
        // shortcut saves.
        if (V::all(active & (src.u == 65535u))) {
            Pixels<V> res;
            const U rgb[3] = {src.r, src.g, src.b};
            for (int i = 0; i < 3; ++i) {
                const U t = to_uint<V>(clamp01<V>(small_to_float<V>(rgb[i]) / 65280.0f) * 65280.0f);
                res.c[i] = empty ? rgb[i] : t;
            }
            res.c[3] = job.preserve_alpha ? d4.c[3] : src.u;
            store_pixels<V>(dp, res);
            return true;
        }
    }
    // Over a transparent destination the source is taken, or cleared where
    // the stage-2 mode is a Texturize one.
    const I cleared = is_texturize_code(C) ? (empty == empty) : tex2;
    U out[4] = {src.r, src.g, src.b, src.u};
    for (U& v : out) v = cleared ? U{} : v;

    if (!V::all(empty | ~active)) {
        if (kOverOpaqueShortcut<C> && V::all(d4.c[3] == 65535u)) {
            mix_group<V, C, true>(src, tex2, d4, empty, out);
        } else {
            mix_group<V, C, false>(src, tex2, d4, empty, out);
        }
    }

    Pixels<V> res;
    for (int i = 0; i < 3; ++i) res.c[i] = active ? out[i] : d4.c[i];
    res.c[3] = (active & ~(I{} + (job.preserve_alpha ? -1 : 0))) ? out[3] : d4.c[3];
    store_pixels<V>(dp, res);
    return true;
}

template <class V, int32_t C>
void composite_rows(const CompositeJob& job, int32_t first, int32_t last) {
    constexpr int32_t W = V::kLanes;
    const int32_t full = job.width / W * W;
    const int32_t rest = job.width - full;
    for (int32_t r = first; r < last; ++r) {
        const std::ptrdiff_t so = job.src_origin + r * job.src_pitch;
        const uint16_t* s = job.source + so;
        const uint16_t* m = job.mask ? job.mask + so : nullptr;
        uint16_t* d = job.dest + job.dst_origin + r * job.dst_pitch;
        for (int32_t k = 0; k < full; k += W) {
            composite_group<V, C>(job, s + 4 * k, m ? m + 4 * k : nullptr, d + 4 * k);
        }
        if (rest > 0) {
            uint16_t sb[4 * W] = {}, mb[4 * W] = {}, db[4 * W] = {};
            const std::size_t bytes = static_cast<std::size_t>(rest) * 8;
            std::memcpy(sb, s + 4 * full, bytes);
            if (m) std::memcpy(mb, m + 4 * full, bytes);
            std::memcpy(db, d + 4 * full, bytes);
            if (composite_group<V, C>(job, sb, m ? mb : nullptr, db)) std::memcpy(d + 4 * full, db, bytes);
        }
    }
}

// The row functions of every code, indexed by code; codes without arithmetic
// of their own share Normal's (blend::canonical_mode, evaluated at compile
// time only).
template <class V>
struct RowTable {
    CompositeRowsFn fn[kLuminanceAlphaInvert + 1];
};

template <class V, int32_t... M>
constexpr RowTable<V> make_row_table(std::integer_sequence<int32_t, M...>) {
    return {{&composite_rows<V, blend::canonical_mode(M)>...}};
}

}  // namespace vel::lanes

#pragma GCC diagnostic pop
