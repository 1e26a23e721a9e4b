// The per-pixel rules of an image dab for the modes up to 33 and the writing
// of its result, shared by the general pixel loop and the plain rows (and the
// reference their lane forms are tested against). Scalar code only: the
// per-instruction-set files never include this header.
#pragma once

#include <algorithm>
#include <cstdint>

#include "paint/mix_modes.h"

namespace vel {

// Modes up to 33: Normal (32) and Multiply (the rest), with the destination
// alpha inside the formula. d becomes the destination as the remix sees it.
template <int32_t M>
inline void mix_low(bool blending, bool erase, uint32_t c, const uint32_t s[4], uint32_t d[3], uint32_t dA,
                    uint32_t o[3], uint32_t& oA) {
    static_assert(M == kMixNormal || M == kMixMultiply);
    const uint32_t A = s[3];
    if (dA == 0) {
        oA = (c * A) >> 16;
        for (int32_t i = 0; i < 3; ++i) o[i] = s[i], d[i] = 0;
    } else if (M == kMixNormal && blending) {
        const uint32_t k = 65536 - c;
        oA = (((k * dA) >> 8) + ((c * A) >> 8)) >> 8;
        for (int32_t i = 0; i < 3; ++i) o[i] = A == 0 ? d[i] : (((k * d[i]) >> 8) + ((c * s[i]) >> 8)) >> 8;
    } else if (erase) {
        oA = ((65535 - c) * dA) >> 16;
        for (int32_t i = 0; i < 3; ++i) o[i] = d[i];
    } else {
        // Every intermediate stays within 32 bits: the premultiplied sums are
        // at most dA + a - dA * a / 65535 <= 65535 before the final scaling.
        const uint32_t a = (c * A) / 65535;
        oA = ((65535 - dA) * a) / 65535 + dA;
        // Over an opaque destination, or under full coverage of an opaque
        // source, oA is 65535 and the last scaling gives back its operand
        // exactly: the division by a varying divisor is left out.
        const bool whole = oA == 65535;
        for (int32_t i = 0; i < 3; ++i) {
            uint32_t sum;
            if constexpr (M == kMixNormal) {
                sum = ((d[i] * dA) >> 16) * (65535 - a) / 65535 + ((a * s[i]) >> 16);
            } else {
                const uint32_t pd = (d[i] * dA) >> 16, ps = (a * s[i]) >> 16;
                sum = (65535 - a) * pd / 65535 + (65535 - dA) * ps / 65535 + pd * ps / 65535;
            }
            const uint32_t v = whole ? sum : sum * 65535 / oA;
            o[i] = v > 65535 ? 65535u : v;
        }
    }
}

// The picked-up colour mixed with the dab colour by the primary strength
// (pc0 holds the strength times the dab colour). Written channel by channel:
// the pixel loop keeps s in registers, and a vector form would reload it
// through memory on every pixel.
inline void mix_primary(uint32_t s[4], uint32_t pinv, const uint32_t pc0[4]) {
    const uint32_t r = (pinv * s[0] + pc0[0]) >> 8;
    const uint32_t g = (pinv * s[1] + pc0[1]) >> 8;
    const uint32_t b = (pinv * s[2] + pc0[2]) >> 8;
    const uint32_t a = (pinv * s[3] + pc0[3]) >> 8;
    s[0] = r, s[1] = g, s[2] = b, s[3] = a;
}

// The image brush weighs the coverage by the picked-up alpha and paints the
// colour opaque; a covered pixel stays covered.
inline void image_brush_coverage(uint32_t& c, uint32_t s[4]) {
    if (s[3] >= 65535) return;
    c = (c * s[3]) >> 16;
    s[3] = 65535;
    if (c == 0) c = 1;
}

// The blend buffer's pixel after the dab passed: the destination (as the mode
// used it) mixed with the source by the blend strength.
inline void remix_pixel(uint16_t* bp, const uint32_t s[4], const uint32_t d[3], uint32_t dA, uint32_t bstr,
                        uint32_t binv) {
    const uint32_t A = s[3];
    if (A == 0) {
        bp[0] = static_cast<uint16_t>(d[0]), bp[1] = static_cast<uint16_t>(d[1]);
        bp[2] = static_cast<uint16_t>(d[2]);
        bp[3] = static_cast<uint16_t>((binv * dA) >> 8);
    } else if (dA == 0) {
        bp[0] = static_cast<uint16_t>(s[0]), bp[1] = static_cast<uint16_t>(s[1]);
        bp[2] = static_cast<uint16_t>(s[2]);
        bp[3] = static_cast<uint16_t>((bstr * A) >> 8);
    } else {
        for (int32_t k = 0; k < 3; ++k) {
            const uint32_t v = ((binv * d[k] + bstr * s[k]) >> 8) + 1;
            bp[k] = static_cast<uint16_t>(v > 65535 ? 65535 : v);
        }
        bp[3] = static_cast<uint16_t>((binv * dA + bstr * A) >> 8);
    }
}

// What a dab writes into its destination, fixed for the dab.
struct DabWrite {
    bool erase = false;
    bool color = false;  // colour lock off
    bool alpha = false;  // the destination's alpha may be written
    bool level = false;  // alpha written as the alpha level
    bool blob = false;
};

inline void write_dab_pixel(uint16_t* dp, const DabWrite& w, uint32_t alpha_level, const uint32_t o[3],
                            uint32_t oA, uint32_t dA) {
    if (!w.erase) {
        if (w.color)
            dp[0] = static_cast<uint16_t>(o[0]), dp[1] = static_cast<uint16_t>(o[1]),
            dp[2] = static_cast<uint16_t>(o[2]);
        if (w.alpha && (!w.blob || (dA > 0x1FFF && oA > 0x1FFF)))
            dp[3] = static_cast<uint16_t>(w.level ? alpha_level : oA);
    } else if (!w.blob) {
        dp[3] = static_cast<uint16_t>(oA);
    } else if (dA > 0x1FFF) {
        dp[3] = static_cast<uint16_t>(std::max<uint32_t>(oA, 0x23FF));
    }
}

}  // namespace vel
