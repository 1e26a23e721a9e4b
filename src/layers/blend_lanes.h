// The merge modes' arithmetic over a group of pixels at once, one pixel per
// lane, for the per-instruction-set files of the compositor. Every lane runs
// the operations of the scalar rules (blend_modes.h) in the same order and
// precision, so each lane gives the scalar bits; a branch of the scalar form
// becomes a lane mask that selects between both sides.
//
// Everything here is a template over the lane type V, which each
// per-instruction-set file defines in its own anonymous namespace: the
// instances are local to that file and the linker cannot swap one ISA's copy
// for another's. V supplies the lane count kLanes, the vector types F (float),
// I (int32, also the masks), U (uint32) and DH (double, half as many lanes),
// sqrt(F), and the conversions lo, hi and join between U and DH.
#pragma once

#include <cstdint>

#include "layers/merge_modes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel::lanes {

template <class V>
struct Src {
    typename V::U r, g, b, u;
};

template <class V>
struct Dst {
    typename V::F Da;
    typename V::F Dc[3];
    typename V::F d[3];
};

template <class V>
struct Mixed {
    typename V::F X[3];
    typename V::F Ao;
};

// uint32 to float as a cast rounds it, for any value: both halves convert
// exactly and their sum is rounded once. (The processors convert signed
// integers only; the source values reach 2^31 at absurd opacities.)
template <class V>
inline typename V::F to_float(typename V::U x) {
    const typename V::U hi = x >> 16, lo = x & 0xFFFFu;
    return __builtin_convertvector(reinterpret_cast<const typename V::I&>(hi), typename V::F) * 65536.0f +
           __builtin_convertvector(reinterpret_cast<const typename V::I&>(lo), typename V::F);
}

// The same for values below 2^31 (destination channels, sums of channels).
template <class V>
inline typename V::F small_to_float(typename V::U x) {
    return __builtin_convertvector(reinterpret_cast<typename V::I&>(x), typename V::F);
}

// Truncation toward zero of values on 0 .. 2^31.
template <class V>
inline typename V::U to_uint(typename V::F x) {
    const typename V::I i = __builtin_convertvector(x, typename V::I);
    return reinterpret_cast<const typename V::U&>(i);
}

// x / 3 for x up to 3 * 65535: the float quotient of such an integer is never
// rounded up to the next integer, so its truncation is the integer quotient.
template <class V>
inline typename V::U div3(typename V::U x) {
    return to_uint<V>(to_float<V>(x) / 3.0f);
}

template <class V>
inline typename V::F clamp01(typename V::F v) {
    const typename V::F one = v > 1.0f ? 1.0f : v;
    return v > 0.0f ? one : 0.0f;  // NaN fails the test and becomes 0
}

// Stage 1 of the Alpha Smooth Lum family, in double precision: each half of
// the lanes at a time (V::lo, V::hi widen one half of the uint32 lanes to
// doubles exactly, V::join truncates two halves below 2^31 back).
template <class V>
inline typename V::DH limit16(typename V::DH v) {
    const typename V::DH low = v > 0.0 ? v : 0.0;  // NaN fails the test and becomes 0
    return v >= 65535.0 ? 65535.0 : low;
}

template <class V>
inline void smooth(Src<V>& s, uint32_t split, double lighten, double darken) {
    using U = typename V::U;
    using DH = typename V::DH;
    const typename V::I up = s.u > split;
    // Each side's factor is computed in every lane; a lane uses its own side's.
    const U du = s.u - split, dd = split - s.u;
    const DH f_up[2] = {V::lo(du) / lighten, V::hi(du) / lighten};
    const DH f_dn[2] = {V::lo(dd) / darken, V::hi(dd) / darken};
    U* ch[3] = {&s.r, &s.g, &s.b};
    for (U* c : ch) {
        const U rest = 65535u - *c;
        const DH x[2] = {V::lo(*c), V::hi(*c)};
        const DH y[2] = {V::lo(rest), V::hi(rest)};
        const U lit = V::join(limit16<V>(x[0] + y[0] * f_up[0]), limit16<V>(x[1] + y[1] * f_up[1]));
        const U dim = V::join(limit16<V>(x[0] - x[0] * f_dn[0]), limit16<V>(x[1] - x[1] * f_dn[1]));
        *c = up ? lit : dim;
    }
}

template <class V>
inline void alpha_rule_a(Src<V>& s) {
    const typename V::U v = s.u < 0x1FFFu ? 0u : 65535u;
    s.u = s.u > 0u ? v : s.u;
}

template <class V>
inline void alpha_rule_b(Src<V>& s) {
    using U = typename V::U;
    const U k = (0x23FFu - s.u) * 64u;
    const U ramp = 65535u - (k < 65535u ? k : 65535u);
    const U v = s.u < 0x1FFFu ? U{} : (s.u < 0x23FFu ? ramp : 65535u);
    s.u = s.u == 0u ? s.u : v;
}

template <class V>
inline typename V::U lift(typename V::U c, typename V::U add) {
    const typename V::U sum = c + add;
    return sum < 65535u ? sum : 65535u;
}

// Stage 1 for mode M over the lanes; `tex2` marks the lanes that continue as
// Texturize2 (the two Texture2 alpha modes with u > 0).
template <class V, int32_t M>
inline void stage1(Src<V>& s, typename V::I& tex2) {
    using U = typename V::U;
    using I = typename V::I;
    tex2 = I{};
    if constexpr (M == kAlphaFilter) {
        s.r = s.g = s.b = U{} + 65535u;
        s.u = 65535u - s.u;
    } else if constexpr (M == kAlphaBlackOutline || M == kAlphaOverlayOutline) {
        const I m = (s.u > 0u) & (s.u < 0xFF00u);
        s.r = m ? U{} : s.r;
        s.g = m ? U{} : s.g;
        s.b = m ? U{} : s.b;
        s.u = m ? 65535u : s.u;
    } else if constexpr (M == kAlphaOutlineTint1 || M == kAlphaOutlineTint2) {
        constexpr uint32_t kCap = M == kAlphaOutlineTint1 ? 0x2FFFu : 0x7FFFu;
        const U v = s.u < 0x2FFFu ? 65535u - s.u : U{} + kCap;
        s.u = s.u > 0u ? v : s.u;
    } else if constexpr (M == kAlphaInvert) {
        s.u = s.u > 0u ? 65535u - s.u : s.u;
    } else if constexpr (M == kAlphaShader) {
        const I m = s.u > 0u;
        s.r = m ? s.u : s.r;
        s.g = m ? s.u : s.g;
        s.b = m ? s.u : s.b;
        s.u = m ? 65535u : s.u;
    } else if constexpr (M == kAlphaShaderColor || M == kAlphaShaderTexture2) {
        const I m = s.u > 0u;
        const I low = s.u < 0x7FFFu;
        const U d = 2u * (0x7FFFu - s.u);
        const U add = 2u * s.u - 0xFFFEu;
        U* ch[3] = {&s.r, &s.g, &s.b};
        for (U* c : ch) {
            const U dark = *c < d ? U{} : *c - d;
            const U v = low ? dark : lift<V>(*c, add);
            *c = m ? v : *c;
        }
        s.u = m ? 65535u : s.u;
        if constexpr (M == kAlphaShaderTexture2) tex2 = m;
    } else if constexpr (M == kAlphaHighlightTexture2) {
        const I m = s.u > 0u;
        const I high = s.u >= 0x7FFFu;
        const I lit = m & high;
        const U add = 2u * s.u - 0xFFFEu;
        s.r = lit ? lift<V>(s.r, add) : s.r;
        s.g = lit ? lift<V>(s.g, add) : s.g;
        s.b = lit ? lift<V>(s.b, add) : s.b;
        const U d = 2u * (0x7FFFu - s.u);
        const U dim = s.u < d ? U{} : s.u - d;
        s.u = m ? (high ? U{} + 65535u : dim) : s.u;
        tex2 = m;
    } else if constexpr (M == kAlphaSmooth) {
        const U d = 4u * (0x7FFFu - s.u);
        const U dim = s.u < d ? U{} : s.u - d;
        const U v = s.u >= 0x7FFFu ? U{} + 65535u : dim;
        s.u = s.u > 0u ? v : s.u;
    } else if constexpr (M == kAlphaSmoothLum) {
        smooth<V>(s, 0x7FFFu, 32767.0, 32767.0);
        alpha_rule_a<V>(s);
    } else if constexpr (M == kAlphaSmoothLum2) {
        smooth<V>(s, 0x7FFFu, 32767.0, 65535.0);
        alpha_rule_a<V>(s);
    } else if constexpr (M == kAlphaSmoothLum3) {
        smooth<V>(s, 0x8FFEu, 28672.0, 30000.0);
        alpha_rule_a<V>(s);
    } else if constexpr (M == kAlphaSmoothLum4) {
        smooth<V>(s, 0x8FFEu, 28672.0, 30000.0);
        alpha_rule_b<V>(s);
    } else if constexpr (M == kAlphaSmoothLum5) {
        smooth<V>(s, 0x7FFFu, 32767.0, 32767.0);
        alpha_rule_b<V>(s);
    } else if constexpr (M == kAlphaHighlight) {
        s.u = s.u > 0x7F00u ? U{} : s.u;
    } else if constexpr (M == kLayerMask) {
        s.u = U{};
    } else if constexpr (M == kLuminanceAlpha) {
        s.u = div3<V>(s.r + s.g + s.b);
        s.r = s.g = s.b = U{} + 65535u;
    } else if constexpr (M == kLuminanceAlphaInvert) {
        s.u = 65535u - div3<V>(s.r + s.g + s.b);
        s.r = s.g = s.b = U{};
    }
}

// One channel of the separable modes (scalar: blend::detail::channel_x).
template <class V, int32_t L>
inline typename V::F channel_x(typename V::F Sc, typename V::F Dc, typename V::F Sa, typename V::F Da) {
    using F = typename V::F;
    const F T = Sc * (1.0f - Da) + Dc * (1.0f - Sa);
    if constexpr (L == kMultiply) {
        return Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
    } else if constexpr (L == kScreen) {
        return Sc + Dc - Sc * Dc;
    } else if constexpr (L == kDarken) {
        return Dc * Sa <= Sc * Da ? Dc + Sc * (1.0f - Da) : Sc + Dc * (1.0f - Sa);
    } else if constexpr (L == kLighten) {
        return Dc * Sa >= Sc * Da ? Dc + Sc * (1.0f - Da) : Sc + Dc * (1.0f - Sa);
    } else if constexpr (L == kDifference) {
        const F a = Sc * Da;
        const F b = Dc * Sa;
        return Sc + Dc - 2.0f * (a < b ? a : b);
    } else if constexpr (L == kNegation || L == kExclusion) {
        return Sc * Da + Dc * Sa - 2.0f * Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
    } else if constexpr (L == kOverlay || L == kHardLight) {
        const auto low = L == kOverlay ? 2.0f * Dc < Da : 2.0f * Sc < Sa;
        return low ? 2.0f * Sc * Dc + T : Sa * Da - 2.0f * (Da - Dc) * (Sa - Sc) + T;
    } else if constexpr (L == kSoftLight) {
        const F m = Dc / Da;
        const F dark = Dc * (Sa + (2.0f * Sc - Sa) * (1.0f - m)) + T;
        const F mid = Dc * (Sa + (2.0f * Sc - Sa) * (1.0f - m) * (3.0f - 8.0f * m)) + T;
        const F light = Dc * Sa + (V::sqrt(m) * Da - Dc) * (2.0f * Sc - Sa) + T;
        return 2.0f * Sc < Sa ? dark : (8.0f * Dc <= Da ? mid : light);
    } else if constexpr (L == kDodge) {
        const F full = Sa * Da + T;
        const F part = Dc * Sa / (1.0f - Sc / Sa) + T;
        return Sc * Da + Dc * Sa >= Sa * Da ? full : part;
    } else if constexpr (L == kBurn) {
        const F part = Sa * (Sc * Da + Dc * Sa - Sa * Da) / Sc + T;
        return Sc * Da + Dc * Sa <= Sa * Da ? T : part;
    } else if constexpr (L == kAdd) {
        return Sc + Dc;
    } else if constexpr (L == kSubtract) {
        return Sc + Dc - Sa * Da;
    } else if constexpr (L == kTexturize3) {
        return Dc;
    } else {
        return Sc + Dc * (1.0f - Sa);
    }
}

// Stage 2 for stage-2 mode L (scalar: blend::stage2).
template <class V, int32_t L>
inline Mixed<V> stage2(const Src<V>& s, typename V::F Sa, const Dst<V>& d) {
    using F = typename V::F;
    Mixed<V> out;
    if constexpr (L == kTexturize || L == kTexturize2) {
        const F lambda = to_float<V>(s.r + s.g + s.b) / 195840.0f;
        if constexpr (L == kTexturize) {
            const F t0 = d.d[0] + Sa * (lambda - 0.5f);
            const F t1 = d.d[1] + Sa * (lambda - 0.5f);
            const F t2 = d.d[2] + Sa * (lambda - 0.5f);
            const F mu = (t0 + t1 + t2) / 3.0f;
            for (int i = 0; i < 3; ++i) out.X[i] = d.d[i] + 1.75f * Sa * (mu - 0.5f);
        } else {
            for (int i = 0; i < 3; ++i) out.X[i] = d.d[i] + 1.75f * Sa * (lambda - 0.5f);
        }
        out.Ao = d.Da;
    } else {
        const F Sc[3] = {to_float<V>(s.r) * Sa / 65280.0f, to_float<V>(s.g) * Sa / 65280.0f,
                         to_float<V>(s.b) * Sa / 65280.0f};
        for (int i = 0; i < 3; ++i) out.X[i] = channel_x<V, L>(Sc[i], d.Dc[i], Sa, d.Da);
        if constexpr (L == kAdd || L == kSubtract) {
            out.Ao = Sa + d.Da;
        } else if constexpr (L == kTexturize3) {
            out.Ao = d.Da;
        } else {
            out.Ao = Sa * (1.0f - d.Da) + d.Da;
        }
    }
    return out;
}

// Stage 2 for stage-2 mode L, and with kTex2 (the two Texture2 alpha modes)
// Texturize2's in the lanes of `tex2`.
template <class V, int32_t L, bool kTex2>
inline Mixed<V> stage2_lanes(const Src<V>& s, typename V::F Sa, const Dst<V>& d, typename V::I tex2) {
    Mixed<V> b = stage2<V, L>(s, Sa, d);
    if constexpr (kTex2) {
        const Mixed<V> t = stage2<V, kTexturize2>(s, Sa, d);
        for (int i = 0; i < 3; ++i) b.X[i] = tex2 ? t.X[i] : b.X[i];
        b.Ao = tex2 ? t.Ao : b.Ao;
    }
    return b;
}

}  // namespace vel::lanes

#pragma GCC diagnostic pop
