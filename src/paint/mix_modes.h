// Dab mix modes. Modes up to 33 (Normal 32, Multiply the rest) carry the
// destination alpha inside their formula and are computed by the dab
// renderer. From 34 up the destination is prepared (tinted towards the source
// where it is faint), the mode computes a target, and the target is laid over
// the destination by the coverage. Mode values without a target of their own
// paint the plain source through the same stages.
//
// The mode cannot change within a dab, so the renderer picks its pixel loop
// once per dab: `mix_over<M>` fixes the mode at compile time, and
// `staged_mix_code` maps every mode value onto the code whose arithmetic it
// runs.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/arith.h"

namespace vel {

enum DabMixMode : int32_t {
    kMixNormal = 32,
    kMixMultiply = 33,
    // 34..48: the blend arithmetic of the merge modes Screen to Subtract
    // (mix mode = 32 + merge code).
    kMixScreen = 34,
    kMixDarken = 35,
    kMixLighten = 36,
    kMixDifference = 37,
    kMixNegation = 38,
    kMixExclusion = 39,
    kMixOverlay = 40,
    kMixHardLight = 41,
    kMixSoftLight = 42,
    kMixDodge = 43,
    kMixBurn = 44,
    kMixReflect = 45,
    kMixGlow = 46,
    kMixAdd = 47,
    kMixSubtract = 48,
    // The first value without a target of its own: it stands for all of them.
    kMixPlainSource = 49,
    // Colour banks picked by the source's lightness.
    kMixBanksByHalf = 249,
    kMixBanksByThird = 250,
    kMixBanksByQuarter = 251,
    kMixBankGradient = 252,
    kMixBankBelowMiddle = 253,  // bank 0 in the dark half, else the destination
    kMixBankAboveMiddle = 254,  // bank 0 in the light half, else the destination
    kMixBanksAtEnds = 255,
    // The source where the lightness is in range, else the destination kept.
    kMixKeepShadows = 256,
    kMixKeepHighlights = 257,
    kMixKeepOutsideMidtones = 258,
    kMixBankInShadows = 259,
    kMixBankInHighlights = 260,
    kMixFourLevels = 261,
    kMixThreeLevels = 262,
    kMixPosterize = 295,
    kMixLightnessToAlpha = 340,
};

// Modes below this one are computed by the dab renderer itself.
constexpr int32_t kFirstStagedMix = kMixScreen;

// The code whose arithmetic mode value `mode` (34 or more) runs.
constexpr int32_t staged_mix_code(int32_t mode) {
    if (mode >= kMixScreen && mode <= kMixSubtract) return mode;
    if (mode >= kMixBanksByHalf && mode <= kMixThreeLevels) return mode;
    if (mode == kMixPosterize || mode == kMixLightnessToAlpha) return mode;
    return kMixPlainSource;
}

struct MixParams {
    int32_t mode = 0;
    uint32_t amount = 0;   // m
    uint32_t inverse = 0;  // 256 - m
    int32_t posterize_shift = 0;
    uint32_t banks[4][3] = {};
    bool erase = false;
};

namespace mix_detail {

// The separable target q of modes 34..48 for one channel.
template <int32_t M>
inline uint32_t separable_target(uint32_t sv, uint32_t dv) {
    if constexpr (M == kMixScreen) {
        return 65535 - (((65535 - dv) * (65535 - sv)) >> 16);
    } else if constexpr (M == kMixDarken) {
        return dv < sv ? dv : sv;
    } else if constexpr (M == kMixLighten) {
        return dv > sv ? dv : sv;
    } else if constexpr (M == kMixDifference) {
        return dv > sv ? dv - sv : sv - dv;
    } else if constexpr (M == kMixNegation) {
        const int64_t x = int64_t{65535} - dv - sv;
        return static_cast<uint32_t>(65535 - (x < 0 ? -x : x));
    } else if constexpr (M == kMixExclusion) {
        return dv + sv - ((dv * sv) >> 15);
    } else if constexpr (M == kMixOverlay) {
        return dv < 0x7FFF ? (dv * sv) >> 15 : 65535 - (((65535 - dv) * (65535 - sv)) >> 15);
    } else if constexpr (M == kMixHardLight) {
        return sv < 0x7FFF ? (dv * sv) >> 15 : 65535 - (((65535 - dv) * (65535 - sv)) >> 15);
    } else if constexpr (M == kMixSoftLight) {
        const double S = sv / 65535.0;
        const float D = static_cast<float>(dv) / 65535.0f;
        const double q1 = S < 0.5 ? (2 * S + (1 - 2 * S) * D) * D
                                  : 2 * D * (1 - S) + std::sqrt(static_cast<double>(D)) * (2 * S - 1);
        return static_cast<uint32_t>(trunc_i32(q1 * 65535));
    } else if constexpr (M == kMixDodge) {
        if (sv == 65535) return 65535;
        const uint32_t q = (dv * 65536) / (65535 - sv);
        return q > 65535 ? 65535 : q;
    } else if constexpr (M == kMixBurn) {
        if (sv == 0) return 0;
        const int64_t x = int64_t{65535} - static_cast<int64_t>((65535 - dv) * 65536u / sv);
        return x < 0 ? 0 : static_cast<uint32_t>(x);
    } else if constexpr (M == kMixReflect) {
        if (sv == 65535) return 65535;
        const uint32_t q = (dv * dv) / (65535 - sv);
        return q > 65535 ? 65535 : q;
    } else if constexpr (M == kMixGlow) {
        if (dv == 65535) return 65535;
        const uint32_t q = (sv * sv) / (65535 - dv);
        return q > 65535 ? 65535 : q;
    } else if constexpr (M == kMixAdd) {
        return dv + sv > 65535 ? 65535 : dv + sv;
    } else {
        static_assert(M == kMixSubtract);
        return dv + sv > 65535 ? dv + sv - 65535 : 0;
    }
}

}  // namespace mix_detail

// One pixel of staged mode M (a value of `staged_mix_code`). In: coverage c
// (1..65535), source s[0..3] (R, G, B, A; A may be cleared by erasing),
// destination d[0..2] and dA. Out: o[0..2], oA, and d as the mode used it
// (for the remix).
template <int32_t M>
inline void mix_over(const MixParams& m, uint32_t c, uint32_t s[4], uint32_t d[3], uint32_t dA, uint32_t o[3],
                     uint32_t& oA) {
    // Stage 1.
    if (dA == 0) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
    } else if (dA < 65535) {
        uint32_t k = 3 * (((65535 - dA) * c) >> 16);
        if (k > 65535) k = 65535;
        for (int32_t i = 0; i < 3; ++i) d[i] = ((((65535 - k) * d[i]) >> 8) + ((k * s[i]) >> 8)) >> 8;
    }
    if (m.erase) s[3] = 0;
    uint32_t tA = s[3];

    // Stage 2.
    const uint32_t lum = (s[0] + s[1] + s[2]) / 3;
    auto mixed = [&](uint32_t src, uint32_t t) {
        return (((m.inverse * src) >> 4) + ((m.amount * t) >> 4)) >> 4;
    };
    uint32_t t[3];
    auto bank = [&](int32_t k) {
        for (int32_t i = 0; i < 3; ++i) t[i] = mixed(s[i], m.banks[k][i]);
    };
    auto mixed_source = [&] {
        for (int32_t i = 0; i < 3; ++i) t[i] = mixed(s[i], s[i]);
    };
    auto keep_destination = [&] {
        for (int32_t i = 0; i < 3; ++i) t[i] = d[i];
        tA = dA;
    };
    if constexpr (M >= kMixScreen && M <= kMixSubtract) {
        for (int32_t i = 0; i < 3; ++i) t[i] = mixed(s[i], mix_detail::separable_target<M>(s[i], d[i]));
    } else if constexpr (M == kMixBanksByHalf) {
        bank(lum >= 0x7FFF ? 1 : 0);
    } else if constexpr (M == kMixBanksByThird) {
        bank(lum < 0x5555 ? 0 : (lum < 0xAAAA ? 1 : 2));
    } else if constexpr (M == kMixBanksByQuarter) {
        bank(lum < 0x3FFF ? 0 : (lum < 0x7FFF ? 1 : (lum < 0xBFFF ? 2 : 3)));
    } else if constexpr (M == kMixBankGradient) {
        for (int32_t i = 0; i < 3; ++i) {
            uint32_t g;
            if (lum < 0x7FFF) {
                const uint32_t w = (2 * lum) >> 8;
                g = (m.banks[1][i] * w + m.banks[0][i] * (256 - w)) >> 8;
            } else {
                const uint32_t w = (2 * lum - 0xFFFE) >> 8;
                g = (m.banks[2][i] * w + m.banks[1][i] * (256 - w)) >> 8;
            }
            t[i] = mixed(s[i], g);
        }
    } else if constexpr (M == kMixBankBelowMiddle || M == kMixBankAboveMiddle) {
        if (M == kMixBankBelowMiddle ? lum < 0x7FFF : lum > 0x7FFF) {
            bank(0);
        } else {
            for (int32_t i = 0; i < 3; ++i) t[i] = mixed(s[i], d[i]);
        }
    } else if constexpr (M == kMixBanksAtEnds) {
        if (lum < 0x4FFF)
            bank(0);
        else if (lum > 0xBFFF)
            bank(1);
        else
            mixed_source();
    } else if constexpr (M == kMixKeepShadows) {
        lum >= 0x4FFF ? mixed_source() : keep_destination();
    } else if constexpr (M == kMixKeepHighlights) {
        lum <= 0xBFFF ? mixed_source() : keep_destination();
    } else if constexpr (M == kMixKeepOutsideMidtones) {
        (lum >= 0x4FFF && lum <= 0xBFFF) ? mixed_source() : keep_destination();
    } else if constexpr (M == kMixBankInShadows) {
        lum <= 0x2FFF ? bank(0) : keep_destination();
    } else if constexpr (M == kMixBankInHighlights) {
        lum >= 0xDFFF ? bank(0) : keep_destination();
    } else if constexpr (M == kMixFourLevels) {
        for (int32_t i = 0; i < 3; ++i) {
            const uint32_t sv = s[i];
            t[i] = mixed(sv, sv < 0x2AAA ? 0 : (sv < 0x7FFF ? 0x5555 : (sv < 0xD555 ? 0xAAAA : 65535)));
        }
    } else if constexpr (M == kMixThreeLevels) {
        for (int32_t i = 0; i < 3; ++i) {
            const uint32_t sv = s[i];
            t[i] = mixed(sv, sv < 0x5555 ? 0 : (sv < 0xAAAA ? 0x7FFF : 65535));
        }
    } else if constexpr (M == kMixPosterize) {
        const int32_t k = m.posterize_shift;
        for (int32_t i = 0; i < 3; ++i) t[i] = (k < 0 || k > 16) ? 0 : (s[i] >> k) << k;
    } else if constexpr (M == kMixLightnessToAlpha) {
        for (int32_t i = 0; i < 3; ++i) t[i] = d[i] = 0x7FFF;
        tA = lum;
    } else {
        static_assert(M == kMixPlainSource);
        for (int32_t i = 0; i < 3; ++i) t[i] = s[i];
    }

    // Stage 3.
    if (c == 65535) {
        o[0] = t[0], o[1] = t[1], o[2] = t[2];
        oA = tA;
        return;
    }
    const uint32_t k = 65536 - c;
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t v = ((((t[i] * c) >> 8) + ((k * d[i]) >> 8)) >> 8) + 1;
        o[i] = v > 65535 ? 65535 : v;
    }
    oA = (((tA * c) >> 8) + ((k * dA) >> 8)) >> 8;
}

using MixOverFn = void (*)(const MixParams&, uint32_t, uint32_t*, uint32_t*, uint32_t, uint32_t*, uint32_t&);

// Calls `pick.template operator()<M>()` with M the staged code of `mode`
// (34 or more) and returns its result: the one place that lists the codes.
template <class Pick>
inline auto with_staged_mix(int32_t mode, Pick&& pick) {
    switch (staged_mix_code(mode)) {
        case kMixScreen:
            return pick.template operator()<kMixScreen>();
        case kMixDarken:
            return pick.template operator()<kMixDarken>();
        case kMixLighten:
            return pick.template operator()<kMixLighten>();
        case kMixDifference:
            return pick.template operator()<kMixDifference>();
        case kMixNegation:
            return pick.template operator()<kMixNegation>();
        case kMixExclusion:
            return pick.template operator()<kMixExclusion>();
        case kMixOverlay:
            return pick.template operator()<kMixOverlay>();
        case kMixHardLight:
            return pick.template operator()<kMixHardLight>();
        case kMixSoftLight:
            return pick.template operator()<kMixSoftLight>();
        case kMixDodge:
            return pick.template operator()<kMixDodge>();
        case kMixBurn:
            return pick.template operator()<kMixBurn>();
        case kMixReflect:
            return pick.template operator()<kMixReflect>();
        case kMixGlow:
            return pick.template operator()<kMixGlow>();
        case kMixAdd:
            return pick.template operator()<kMixAdd>();
        case kMixSubtract:
            return pick.template operator()<kMixSubtract>();
        case kMixBanksByHalf:
            return pick.template operator()<kMixBanksByHalf>();
        case kMixBanksByThird:
            return pick.template operator()<kMixBanksByThird>();
        case kMixBanksByQuarter:
            return pick.template operator()<kMixBanksByQuarter>();
        case kMixBankGradient:
            return pick.template operator()<kMixBankGradient>();
        case kMixBankBelowMiddle:
            return pick.template operator()<kMixBankBelowMiddle>();
        case kMixBankAboveMiddle:
            return pick.template operator()<kMixBankAboveMiddle>();
        case kMixBanksAtEnds:
            return pick.template operator()<kMixBanksAtEnds>();
        case kMixKeepShadows:
            return pick.template operator()<kMixKeepShadows>();
        case kMixKeepHighlights:
            return pick.template operator()<kMixKeepHighlights>();
        case kMixKeepOutsideMidtones:
            return pick.template operator()<kMixKeepOutsideMidtones>();
        case kMixBankInShadows:
            return pick.template operator()<kMixBankInShadows>();
        case kMixBankInHighlights:
            return pick.template operator()<kMixBankInHighlights>();
        case kMixFourLevels:
            return pick.template operator()<kMixFourLevels>();
        case kMixThreeLevels:
            return pick.template operator()<kMixThreeLevels>();
        case kMixPosterize:
            return pick.template operator()<kMixPosterize>();
        case kMixLightnessToAlpha:
            return pick.template operator()<kMixLightnessToAlpha>();
        default:
            return pick.template operator()<kMixPlainSource>();
    }
}

// One pixel of any mode value from 34 up (m.mode), for callers that meet the
// mode per call.
inline void mix_over(const MixParams& m, uint32_t c, uint32_t s[4], uint32_t d[3], uint32_t dA, uint32_t o[3],
                     uint32_t& oA) {
    const MixOverFn fn = with_staged_mix(m.mode, []<int32_t M>() -> MixOverFn { return &mix_over<M>; });
    fn(m, c, s, d, dA, o, oA);
}

}  // namespace vel
