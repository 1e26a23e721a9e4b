// The per-mode arithmetic of the merge modes, shared by the layer compositor
// and the view renderer. Stage 1 rewrites the source pixel of an alpha mode in
// integers; stage 2 blends a source over a destination that is not fully
// transparent, in single precision. Both are plain inline functions so that a
// caller can run them per pixel; the template forms let a row loop fix the
// mode at compile time, the runtime forms dispatch on the code.
#pragma once

#include <cmath>
#include <cstdint>

#include "layers/merge_modes.h"

namespace vel::blend {

// The source pixel as stage 1 sees it: colour R, G, B and the weighted alpha
// u. Unsigned 32-bit, so that the rules' differences and sums are computed as
// written.
struct Source {
    uint32_t r, g, b, u;
};

// The code the arithmetic runs for: every code without arithmetic of its own
// (Reflect, Glow, 20, codes above 40, negative codes) computes as Normal.
constexpr int32_t canonical_mode(int32_t mode) {
    if (mode == kReflect || mode == kGlow || mode == 20 || mode < 0 || mode > kLuminanceAlphaInvert)
        return kNormal;
    return mode;
}

constexpr bool is_alpha_mode(int32_t mode) {
    return mode >= kAlphaFilter && mode <= kLuminanceAlphaInvert;
}
// The modes that clear a transparent destination instead of filling it.
constexpr bool is_texturize(int32_t mode) {
    return mode == kTexturize || mode == kTexturize2 || mode == kTexturize3;
}

namespace detail {

// Channel smoothing of the Alpha Smooth Lum family: above the split each
// channel moves toward 65535, at or below it toward 0, by a factor f that
// depends on u only. Double precision, truncated toward zero and limited to
// 0..65535.
inline uint32_t limit16(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<uint32_t>(v);
}

inline void smooth(Source& s, uint32_t split, double lighten, double darken) {
    if (s.u > split) {
        const double f = static_cast<double>(s.u - split) / lighten;
        s.r = limit16(s.r + (65535u - s.r) * f);
        s.g = limit16(s.g + (65535u - s.g) * f);
        s.b = limit16(s.b + (65535u - s.b) * f);
    } else {
        const double f = static_cast<double>(split - s.u) / darken;
        s.r = limit16(s.r - s.r * f);
        s.g = limit16(s.g - s.g * f);
        s.b = limit16(s.b - s.b * f);
    }
}

inline void alpha_rule_a(Source& s) {
    if (s.u > 0) s.u = s.u < 0x1FFFu ? 0u : 65535u;
}

inline void alpha_rule_b(Source& s) {
    if (s.u == 0) return;
    if (s.u < 0x1FFFu) {
        s.u = 0;
    } else if (s.u < 0x23FFu) {
        const uint32_t k = (0x23FFu - s.u) * 64u;
        s.u = 65535u - (k < 65535u ? k : 65535u);
    } else {
        s.u = 65535u;
    }
}

// The lightening half of Alpha Shader Color (u at or above the middle).
inline void shader_lighten(Source& s) {
    const uint32_t add = 2u * s.u - 0xFFFEu;
    const auto lift = [add](uint32_t c) { return c + add < 65535u ? c + add : 65535u; };
    s.r = lift(s.r);
    s.g = lift(s.g);
    s.b = lift(s.b);
}

// Alpha Shader Color: darken below the middle of the alpha range, lighten above.
inline void shader_color(Source& s) {
    if (s.u < 0x7FFFu) {
        const uint32_t d = 2u * (0x7FFFu - s.u);
        s.r = s.r < d ? 0u : s.r - d;
        s.g = s.g < d ? 0u : s.g - d;
        s.b = s.b < d ? 0u : s.b - d;
    } else {
        shader_lighten(s);
    }
}

}  // namespace detail

// Stage 1 for mode M (any code; only 21..40 change anything). Rewrites the
// source and returns the stage-2 mode L: M itself, or Texturize2 where Alpha
// Shader Texture2 and Alpha Highlight Texture2 continue as it.
template <int32_t M>
inline int32_t stage1(Source& s) {
    using namespace detail;
    if constexpr (M == kAlphaFilter) {
        s.r = s.g = s.b = 65535u;
        s.u = 65535u - s.u;
    } else if constexpr (M == kAlphaBlackOutline || M == kAlphaOverlayOutline) {
        if (s.u > 0 && s.u < 0xFF00u) {
            s.r = s.g = s.b = 0;
            s.u = 65535u;
        }
    } else if constexpr (M == kAlphaOutlineTint1 || M == kAlphaOutlineTint2) {
        if (s.u > 0) s.u = s.u < 0x2FFFu ? 65535u - s.u : (M == kAlphaOutlineTint1 ? 0x2FFFu : 0x7FFFu);
    } else if constexpr (M == kAlphaInvert) {
        if (s.u > 0) s.u = 65535u - s.u;
    } else if constexpr (M == kAlphaShader) {
        if (s.u > 0) {
            s.r = s.g = s.b = s.u;
            s.u = 65535u;
        }
    } else if constexpr (M == kAlphaShaderColor || M == kAlphaShaderTexture2) {
        if (s.u > 0) {
            shader_color(s);
            s.u = 65535u;
            if constexpr (M == kAlphaShaderTexture2) return kTexturize2;
        }
    } else if constexpr (M == kAlphaHighlightTexture2) {
        if (s.u > 0) {
            if (s.u >= 0x7FFFu) {
                shader_lighten(s);
                s.u = 65535u;
            } else {
                const uint32_t d = 2u * (0x7FFFu - s.u);
                s.u = s.u < d ? 0u : s.u - d;
            }
            return kTexturize2;
        }
    } else if constexpr (M == kAlphaSmooth) {
        if (s.u > 0) {
            if (s.u >= 0x7FFFu) {
                s.u = 65535u;
            } else {
                const uint32_t d = 4u * (0x7FFFu - s.u);
                s.u = s.u < d ? 0u : s.u - d;
            }
        }
    } else if constexpr (M == kAlphaSmoothLum) {
        smooth(s, 0x7FFFu, 32767.0, 32767.0);
        alpha_rule_a(s);
    } else if constexpr (M == kAlphaSmoothLum2) {
        smooth(s, 0x7FFFu, 32767.0, 65535.0);
        alpha_rule_a(s);
    } else if constexpr (M == kAlphaSmoothLum3) {
        smooth(s, 0x8FFEu, 28672.0, 30000.0);
        alpha_rule_a(s);
    } else if constexpr (M == kAlphaSmoothLum4) {
        smooth(s, 0x8FFEu, 28672.0, 30000.0);
        alpha_rule_b(s);
    } else if constexpr (M == kAlphaSmoothLum5) {
        smooth(s, 0x7FFFu, 32767.0, 32767.0);
        alpha_rule_b(s);
    } else if constexpr (M == kAlphaHighlight) {
        if (s.u > 0x7F00u) s.u = 0;
    } else if constexpr (M == kLayerMask) {
        s.u = 0;  // a mask layer shows nothing of itself
    } else if constexpr (M == kLuminanceAlpha) {
        s.u = (s.r + s.g + s.b) / 3u;
        s.r = s.g = s.b = 65535u;
    } else if constexpr (M == kLuminanceAlphaInvert) {
        s.u = 65535u - (s.r + s.g + s.b) / 3u;
        s.r = s.g = s.b = 0;
    }
    return M;
}

// What stage 2 reads of the destination. Dc is the premultiplied colour
// (dc * Da / 65280 for a 16-bit pixel); d is the destination's own straight
// colour on 0..1 (dc / 65280), which the Texturize modes add to.
struct Dest {
    float Da;
    float Dc[3];
    float d[3];
};

// The result of stage 2: premultiplied X per channel and the output alpha Ao,
// both before the final clamp.
struct Blended {
    float X[3];
    float Ao;
};

namespace detail {

inline float overlay_x(float Sc, float Dc, float Sa, float Da, bool low, float T) {
    if (low) return 2.0f * Sc * Dc + T;
    return Sa * Da - 2.0f * (Da - Dc) * (Sa - Sc) + T;
}

// One channel of the modes whose channels are independent.
template <int32_t L>
inline float channel_x(float Sc, float Dc, float Sa, float Da) {
    const float T = Sc * (1.0f - Da) + Dc * (1.0f - Sa);
    if constexpr (L == kMultiply) {
        return Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
    } else if constexpr (L == kScreen) {
        return Sc + Dc - Sc * Dc;
    } else if constexpr (L == kDarken) {
        if (Dc * Sa <= Sc * Da) return Dc + Sc * (1.0f - Da);
        return Sc + Dc * (1.0f - Sa);
    } else if constexpr (L == kLighten) {
        if (Dc * Sa >= Sc * Da) return Dc + Sc * (1.0f - Da);
        return Sc + Dc * (1.0f - Sa);
    } else if constexpr (L == kDifference) {
        const float a = Sc * Da;
        const float b = Dc * Sa;
        return Sc + Dc - 2.0f * (a < b ? a : b);
    } else if constexpr (L == kNegation || L == kExclusion) {
        return Sc * Da + Dc * Sa - 2.0f * Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
    } else if constexpr (L == kOverlay) {
        return overlay_x(Sc, Dc, Sa, Da, 2.0f * Dc < Da, T);
    } else if constexpr (L == kHardLight) {
        return overlay_x(Sc, Dc, Sa, Da, 2.0f * Sc < Sa, T);
    } else if constexpr (L == kSoftLight) {
        const float m = Dc / Da;
        if (2.0f * Sc < Sa) return Dc * (Sa + (2.0f * Sc - Sa) * (1.0f - m)) + T;
        if (8.0f * Dc <= Da) return Dc * (Sa + (2.0f * Sc - Sa) * (1.0f - m) * (3.0f - 8.0f * m)) + T;
        return Dc * Sa + (std::sqrt(m) * Da - Dc) * (2.0f * Sc - Sa) + T;
    } else if constexpr (L == kDodge) {
        if (Sc * Da + Dc * Sa >= Sa * Da) return Sa * Da + T;
        return Dc * Sa / (1.0f - Sc / Sa) + T;
    } else if constexpr (L == kBurn) {
        if (Sc * Da + Dc * Sa <= Sa * Da) return T;
        return Sa * (Sc * Da + Dc * Sa - Sa * Da) / Sc + T;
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

}  // namespace detail

// Stage 2 for stage-2 mode L over a destination with Da > 0. `s` is the
// source after stage 1; Sa = u / 65535.
template <int32_t L>
inline Blended stage2(const Source& s, float Sa, const Dest& d) {
    Blended out;
    if constexpr (L == kTexturize || L == kTexturize2) {
        // The source's lightness moves the destination's own colour.
        const float lambda = static_cast<float>(s.r + s.g + s.b) / 195840.0f;
        if constexpr (L == kTexturize) {
            const float t0 = d.d[0] + Sa * (lambda - 0.5f);
            const float t1 = d.d[1] + Sa * (lambda - 0.5f);
            const float t2 = d.d[2] + Sa * (lambda - 0.5f);
            const float mu = (t0 + t1 + t2) / 3.0f;
            for (int i = 0; i < 3; ++i) out.X[i] = d.d[i] + 1.75f * Sa * (mu - 0.5f);
        } else {
            for (int i = 0; i < 3; ++i) out.X[i] = d.d[i] + 1.75f * Sa * (lambda - 0.5f);
        }
        out.Ao = d.Da;
        return out;
    } else {
        const float Sc[3] = {static_cast<float>(s.r) * Sa / 65280.0f, static_cast<float>(s.g) * Sa / 65280.0f,
                             static_cast<float>(s.b) * Sa / 65280.0f};
        for (int i = 0; i < 3; ++i) out.X[i] = detail::channel_x<L>(Sc[i], d.Dc[i], Sa, d.Da);
        if constexpr (L == kAdd || L == kSubtract) {
            out.Ao = Sa + d.Da;
        } else if constexpr (L == kTexturize3) {
            out.Ao = d.Da;
        } else {
            out.Ao = Sa * (1.0f - d.Da) + d.Da;
        }
        return out;
    }
}

// Clamp to 0..1; NaN (a 0/0 of Burn or Dodge at extreme inputs) becomes 0.
inline float clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// The destination as stage 2 reads it from a 16-bit pixel with dA > 0. The
// straight colour, which only the Texturize modes read, is left out unless
// `kStraight` asks for it (float divisions are not free to drop by themselves).
template <bool kStraight = true>
inline Dest dest_from16(const uint16_t* px) {
    Dest d;
    d.Da = static_cast<float>(px[3]) / 65535.0f;
    for (int i = 0; i < 3; ++i) {
        d.Dc[i] = static_cast<float>(px[i]) * d.Da / 65280.0f;
        d.d[i] = kStraight ? static_cast<float>(px[i]) / 65280.0f : 0.0f;
    }
    return d;
}

// The final step back to 16 bits: colours on 0..65280, alpha on 0..65535.
inline void finish16(const Blended& b, uint32_t out[4]) {
    const float Ao = clamp01(b.Ao);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint32_t>(clamp01(b.X[i] / Ao) * 65280.0f);
    out[3] = static_cast<uint32_t>(Ao * 65535.0f);
}

// Runtime forms for callers that meet a different mode per pixel (the view).
int32_t stage1(int32_t mode, Source& s);
Blended stage2(int32_t stage2_mode, const Source& s, float Sa, const Dest& d);

}  // namespace vel::blend
