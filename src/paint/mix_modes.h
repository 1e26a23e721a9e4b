// Dab mix modes from 34 up: the destination is prepared (tinted towards the
// source where it is faint), the mode computes a target, and the target is
// laid over the destination by the coverage. Mode values without a target of
// their own paint the plain source through the same stages (Normal).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/arith.h"

namespace vel {

struct MixParams {
    int32_t mode = 0;
    uint32_t amount = 0;   // m
    uint32_t inverse = 0;  // 256 - m
    int32_t posterize_shift = 0;
    uint32_t banks[4][3] = {};
    bool erase = false;
};

// One pixel. In: coverage c (1..65535), source s[0..3] (R, G, B, A; A may be
// cleared by erasing), destination d[0..2] and dA. Out: o[0..2], oA, and d as
// the mode used it (for the remix).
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
    auto M = [&](uint32_t src, uint32_t t) {
        return (((m.inverse * src) >> 4) + ((m.amount * t) >> 4)) >> 4;
    };
    uint32_t t[3];
    auto bank = [&](int32_t k) {
        for (int32_t i = 0; i < 3; ++i) t[i] = M(s[i], m.banks[k][i]);
    };
    auto mixed_source = [&] {
        for (int32_t i = 0; i < 3; ++i) t[i] = M(s[i], s[i]);
    };
    auto keep_destination = [&] {
        for (int32_t i = 0; i < 3; ++i) t[i] = d[i];
        tA = dA;
    };
    switch (m.mode) {
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
        case 39:
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
            for (int32_t i = 0; i < 3; ++i) {
                const uint32_t sv = s[i], dv = d[i];
                uint32_t q = 0;
                switch (m.mode) {
                    case 34:
                        q = 65535 - (((65535 - dv) * (65535 - sv)) >> 16);
                        break;
                    case 35:
                        q = dv < sv ? dv : sv;
                        break;
                    case 36:
                        q = dv > sv ? dv : sv;
                        break;
                    case 37:
                        q = dv > sv ? dv - sv : sv - dv;
                        break;
                    case 38: {
                        const int64_t x = int64_t{65535} - dv - sv;
                        q = static_cast<uint32_t>(65535 - (x < 0 ? -x : x));
                        break;
                    }
                    case 39:
                        q = dv + sv - ((dv * sv) >> 15);
                        break;
                    case 40:
                        q = dv < 0x7FFF ? (dv * sv) >> 15 : 65535 - (((65535 - dv) * (65535 - sv)) >> 15);
                        break;
                    case 41:
                        q = sv < 0x7FFF ? (dv * sv) >> 15 : 65535 - (((65535 - dv) * (65535 - sv)) >> 15);
                        break;
                    case 42: {
                        const double S = sv / 65535.0;
                        const float D = static_cast<float>(dv) / 65535.0f;
                        const double q1 =
                            S < 0.5 ? (2 * S + (1 - 2 * S) * D) * D
                                    : 2 * D * (1 - S) + std::sqrt(static_cast<double>(D)) * (2 * S - 1);
                        q = static_cast<uint32_t>(trunc_i32(q1 * 65535));
                        break;
                    }
                    case 43:
                        if (sv == 65535) {
                            q = 65535;
                        } else {
                            q = (dv * 65536) / (65535 - sv);
                            if (q > 65535) q = 65535;
                        }
                        break;
                    case 44:
                        if (sv == 0) {
                            q = 0;
                        } else {
                            const int64_t x =
                                int64_t{65535} - static_cast<int64_t>((65535 - dv) * 65536u / sv);
                            q = x < 0 ? 0 : static_cast<uint32_t>(x);
                        }
                        break;
                    case 45:
                        if (sv == 65535) {
                            q = 65535;
                        } else {
                            q = (dv * dv) / (65535 - sv);
                            if (q > 65535) q = 65535;
                        }
                        break;
                    case 46:
                        if (dv == 65535) {
                            q = 65535;
                        } else {
                            q = (sv * sv) / (65535 - dv);
                            if (q > 65535) q = 65535;
                        }
                        break;
                    case 47:
                        q = dv + sv > 65535 ? 65535 : dv + sv;
                        break;
                    default:
                        q = dv + sv > 65535 ? dv + sv - 65535 : 0;
                        break;
                }
                t[i] = M(sv, q);
            }
            break;
        case 249:
            bank(lum >= 0x7FFF ? 1 : 0);
            break;
        case 250:
            bank(lum < 0x5555 ? 0 : (lum < 0xAAAA ? 1 : 2));
            break;
        case 251:
            bank(lum < 0x3FFF ? 0 : (lum < 0x7FFF ? 1 : (lum < 0xBFFF ? 2 : 3)));
            break;
        case 252:
            for (int32_t i = 0; i < 3; ++i) {
                uint32_t g;
                if (lum < 0x7FFF) {
                    const uint32_t w = (2 * lum) >> 8;
                    g = (m.banks[1][i] * w + m.banks[0][i] * (256 - w)) >> 8;
                } else {
                    const uint32_t w = (2 * lum - 0xFFFE) >> 8;
                    g = (m.banks[2][i] * w + m.banks[1][i] * (256 - w)) >> 8;
                }
                t[i] = M(s[i], g);
            }
            break;
        case 253:
        case 254:
            if (m.mode == 253 ? lum < 0x7FFF : lum > 0x7FFF) {
                bank(0);
            } else {
                for (int32_t i = 0; i < 3; ++i) t[i] = M(s[i], d[i]);
            }
            break;
        case 255:
            if (lum < 0x4FFF)
                bank(0);
            else if (lum > 0xBFFF)
                bank(1);
            else
                mixed_source();
            break;
        case 256:
            lum >= 0x4FFF ? mixed_source() : keep_destination();
            break;
        case 257:
            lum <= 0xBFFF ? mixed_source() : keep_destination();
            break;
        case 258:
            (lum >= 0x4FFF && lum <= 0xBFFF) ? mixed_source() : keep_destination();
            break;
        case 259:
            lum <= 0x2FFF ? bank(0) : keep_destination();
            break;
        case 260:
            lum >= 0xDFFF ? bank(0) : keep_destination();
            break;
        case 261:
            for (int32_t i = 0; i < 3; ++i) {
                const uint32_t sv = s[i];
                t[i] = M(sv, sv < 0x2AAA ? 0 : (sv < 0x7FFF ? 0x5555 : (sv < 0xD555 ? 0xAAAA : 65535)));
            }
            break;
        case 262:
            for (int32_t i = 0; i < 3; ++i) {
                const uint32_t sv = s[i];
                t[i] = M(sv, sv < 0x5555 ? 0 : (sv < 0xAAAA ? 0x7FFF : 65535));
            }
            break;
        case 295: {
            const int32_t k = m.posterize_shift;
            for (int32_t i = 0; i < 3; ++i) t[i] = (k < 0 || k > 16) ? 0 : (s[i] >> k) << k;
            break;
        }
        case 340:
            for (int32_t i = 0; i < 3; ++i) t[i] = d[i] = 0x7FFF;
            tA = lum;
            break;
        default:
            for (int32_t i = 0; i < 3; ++i) t[i] = s[i];
            break;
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

}  // namespace vel
