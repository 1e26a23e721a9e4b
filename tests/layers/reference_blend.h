// A plain, separate statement of the compositor's per-pixel rules, used only
// as the expected value in tests. It follows the rules literally, one mode
// after another, without sharing anything with the engine's code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ref {

// Moves one channel toward white when u is above the pivot p and toward black otherwise, in
// proportion to the distance from p. With p 32767, q and r 32767 and u 49150, f is 0.5, so a
// channel of 20000 rises to 42767.
inline uint32_t smooth(uint32_t c, uint32_t u, uint32_t p, double q, double r) {
    double v;
    if (u > p) {
        double f = (double)(u - p) / q;
        v = c + (65535 - c) * f;
    } else {
        double f = (double)(p - u) / r;
        v = c - c * f;
    }
    // Both clamps are reached: with p 0x8FFE, u 0 gives f 36862 / 30000, more than 1 and so below
    // black, and u 65535 gives 28673 / 28672, just past white.
    if (v < 0) v = 0;
    if (v > 65535) v = 65535;
    return (uint32_t)v;
}

// NaN (0/0 at extreme inputs) counts as 0.
inline float clamp01(float v) {
    return std::isnan(v) || v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// One pixel: source s, optional mask pixel m (mask mode 38 applied when m is
// given), destination d updated in place.
inline void composite_pixel(int mode, const uint16_t s[4], const uint16_t* m, uint16_t d[4], int opacity,
                            bool preserve) {
    uint32_t R = s[0], G = s[1], B = s[2], A = s[3];
    // The modes above 20 go on at alpha 0 because some of them make coverage from nothing: 21
    // turns u 0 into 65535, and 39 and 40 take it from the colour.
    if (A == 0 && mode <= 20) return;
    // A mask pixel with alpha 0 does not weight at all. The product of two 16-bit values still
    // fits 32 bits, and the shift by 16 means a white mask turns 65535 into 65534.
    if (m && m[3] != 0) A = (A * ((m[0] + m[1] + m[2]) / 3)) >> 16;
    // Opacity counts in 256ths: 256 keeps A, 128 turns 65535 into 32767.
    uint32_t u = (A * (uint32_t)opacity) >> 8;
    // L picks the blend formula further down. Only 28 and 29 redirect it, to 18; the other modes
    // above 20 reach the default formula with their rewritten colour and u.
    int L = mode;
    switch (mode) {
        case 21:
            R = G = B = 65535;
            u = 65535 - u;
            break;
        case 22:
        case 36:
            // Partial coverage becomes opaque black; u of 0 or from 0xFF00 up keeps its colour and
            // coverage.
            if (u > 0 && u < 0xFF00) {
                R = G = B = 0;
                u = 65535;
            }
            break;
        case 23:
            // Low coverage is inverted and the rest is flat, so there is a jump: 0x2FFE gives
            // 0xD001, but 0x2FFF gives 0x2FFF.
            if (u > 0) u = u < 0x2FFF ? 65535 - u : 0x2FFF;
            break;
        case 24:
            if (u > 0) u = u < 0x2FFF ? 65535 - u : 0x7FFF;
            break;
        case 25:
            if (u > 0) u = 65535 - u;
            break;
        case 26:
            if (u > 0) {
                R = G = B = u;
                u = 65535;
            }
            break;
        case 27:
        case 28:
            if (u > 0) {
                // Coverage acts as a brightness shift around 0x7FFF, where the shift is 0. At
                // 0x4000 each channel loses 0x7FFE; at 65535 the shift is 65536 and saturates. The
                // comparison before each subtraction keeps the unsigned values from wrapping.
                if (u < 0x7FFF) {
                    uint32_t dd = 2 * (0x7FFF - u);
                    R = R < dd ? 0 : R - dd;
                    G = G < dd ? 0 : G - dd;
                    B = B < dd ? 0 : B - dd;
                } else {
                    uint32_t sh = 2 * u - 0xFFFE;
                    R = std::min<uint32_t>(R + sh, 65535);
                    G = std::min<uint32_t>(G + sh, 65535);
                    B = std::min<uint32_t>(B + sh, 65535);
                }
                u = 65535;
                if (mode == 28) L = 18;
            }
            break;
        case 29:
            if (u > 0) {
                if (u >= 0x7FFF) {
                    uint32_t sh = 2 * u - 0xFFFE;
                    R = std::min<uint32_t>(R + sh, 65535);
                    G = std::min<uint32_t>(G + sh, 65535);
                    B = std::min<uint32_t>(B + sh, 65535);
                    u = 65535;
                } else {
                    uint32_t dd = 2 * (0x7FFF - u);
                    // The colour stays and coverage drops three times as fast: 0x6000 becomes
                    // 8194, and 0x5554 or less becomes 0.
                    u = u < dd ? 0 : u - dd;
                }
                L = 18;
            }
            break;
        case 30:
            if (u > 0) {
                if (u >= 0x7FFF) {
                    u = 65535;
                } else {
                    uint32_t dd = 4 * (0x7FFF - u);
                    u = u < dd ? 0 : u - dd;
                }
            }
            break;
        case 31:
        case 32:
        case 33:
        case 34:
        case 35: {
            uint32_t p = (mode == 33 || mode == 34) ? 0x8FFE : 0x7FFF;
            double q = (mode == 33 || mode == 34) ? 28672 : 32767;
            double r = (mode == 33 || mode == 34) ? 30000 : (mode == 32 ? 65535 : 32767);
            // The channels must be shifted before u is rewritten below, since smooth needs the
            // original coverage.
            R = smooth(R, u, p, q, r);
            G = smooth(G, u, p, q, r);
            B = smooth(B, u, p, q, r);
            bool rule_b = mode == 34 || mode == 35;
            if (u > 0) {
                if (u < 0x1FFF)
                    u = 0;
                else if (rule_b && u < 0x23FF)
                    u = 65535 - std::min<uint32_t>((0x23FF - u) * 64, 65535);
                else
                    u = 65535;
            }
            break;
        }
        case 37:
            if (u > 0x7F00) u = 0;
            break;
        case 38:
            u = 0;
            break;
        case 39:
            // Coverage now comes from the colour alone, so the mask and the opacity applied above
            // no longer count.
            u = (R + G + B) / 3;
            R = G = B = 65535;
            break;
        case 40:
            u = 65535 - (R + G + B) / 3;
            R = G = B = 0;
            break;
        default:
            break;
    }
    uint32_t o[4];
    // An empty destination takes the source unblended, up to 0xFFFF per channel. Formulas 17 to 19
    // only alter what is already there, so they give zeros.
    if (d[3] == 0) {
        if (L == 17 || L == 18 || L == 19) {
            o[0] = o[1] = o[2] = o[3] = 0;
        } else {
            o[0] = R;
            o[1] = G;
            o[2] = B;
            o[3] = u;
        }
    } else {
        float Sa = (float)u / 65535.0f;
        float Da = (float)d[3] / 65535.0f;
        uint32_t c[3] = {R, G, B};
        float X[3];
        float Ao = Sa * (1.0f - Da) + Da;
        // Colours are scaled by 65280 (0xFF00) but alpha by 65535, so a colour can slightly exceed
        // 1 before the final clamp; 195840 is three times 65280.
        float lam = (float)(R + G + B) / 195840.0f;
        float mu = 0;
        // Formula 17 needs the mean of all three shifted channels, so it is worked out before the
        // loop over channels.
        if (L == 17) {
            float t[3];
            for (int i = 0; i < 3; i++) t[i] = (float)d[i] / 65280.0f + Sa * (lam - 0.5f);
            mu = (t[0] + t[1] + t[2]) / 3.0f;
        }
        for (int i = 0; i < 3; i++) {
            float Sc = (float)c[i] * Sa / 65280.0f;
            float Dc = (float)d[i] * Da / 65280.0f;
            // The parts covered by only one of the two pixels, shared by the formulas that treat
            // the overlap separately.
            float T = Sc * (1.0f - Da) + Dc * (1.0f - Sa);
            float x;
            switch (L) {
                case 1:
                    x = Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
                    break;
                case 2:
                    x = Sc + Dc - Sc * Dc;
                    break;
                case 3:
                    // Multiplying each side by the other alpha compares the plain colours without
                    // a division.
                    x = (Dc * Sa <= Sc * Da) ? Dc + Sc * (1.0f - Da) : Sc + Dc * (1.0f - Sa);
                    break;
                case 4:
                    x = (Dc * Sa >= Sc * Da) ? Dc + Sc * (1.0f - Da) : Sc + Dc * (1.0f - Sa);
                    break;
                case 5:
                    x = Sc + Dc - 2.0f * std::min(Sc * Da, Dc * Sa);
                    break;
                case 6:
                case 7:
                    x = Sc * Da + Dc * Sa - 2.0f * Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
                    break;
                case 8:
                    x = (2.0f * Dc < Da) ? 2.0f * Sc * Dc + T : Sa * Da - 2.0f * (Da - Dc) * (Sa - Sc) + T;
                    break;
                case 9:
                    x = (2.0f * Sc < Sa) ? 2.0f * Sc * Dc + T : Sa * Da - 2.0f * (Da - Dc) * (Sa - Sc) + T;
                    break;
                case 10: {
                    float mm = Dc / Da;
                    if (2.0f * Sc < Sa)
                        x = Dc * (Sa + (2.0f * Sc - Sa) * (1.0f - mm)) + T;
                    else if (8.0f * Dc <= Da)
                        x = Dc * (Sa + (2.0f * Sc - Sa) * (1.0f - mm) * (3.0f - 8.0f * mm)) + T;
                    else
                        x = Dc * Sa + (sqrtf(mm) * Da - Dc) * (2.0f * Sc - Sa) + T;
                    break;
                }
                case 11:
                    // The first branch also takes Sa 0, where both sides are 0, and so keeps it
                    // away from the divisions by Sa.
                    x = (Sc * Da + Dc * Sa >= Sa * Da) ? Sa * Da + T : Dc * Sa / (1.0f - Sc / Sa) + T;
                    break;
                case 12:
                    x = (Sc * Da + Dc * Sa <= Sa * Da) ? T : Sa * (Sc * Da + Dc * Sa - Sa * Da) / Sc + T;
                    break;
                case 15:
                    x = Sc + Dc;
                    break;
                case 16:
                    x = Sc + Dc - Sa * Da;
                    break;
                case 17:
                    x = (float)d[i] / 65280.0f + 1.75f * Sa * (mu - 0.5f);
                    break;
                case 18:
                    x = (float)d[i] / 65280.0f + 1.75f * Sa * (lam - 0.5f);
                    break;
                case 19:
                    x = Dc;
                    break;
                default:
                    x = Sc + Dc * (1.0f - Sa);
                    break;
            }
            X[i] = x;
        }
        // The sums can pass 1, so the clamp has to come before the division by Ao.
        if (L == 15 || L == 16) Ao = Sa + Da;
        if (L == 17 || L == 18 || L == 19) Ao = Da;
        Ao = clamp01(Ao);
        // Dividing by Ao undoes the alpha weighting. The cast truncates, and a blended channel
        // tops out at 0xFF00.
        for (int i = 0; i < 3; i++) o[i] = (uint32_t)(clamp01(X[i] / Ao) * 65280.0f);
        o[3] = (uint32_t)(Ao * 65535.0f);
    }
    d[0] = (uint16_t)o[0];
    d[1] = (uint16_t)o[1];
    d[2] = (uint16_t)o[2];
    // With preserve set the colour is still written and only the destination alpha stays.
    if (!preserve) d[3] = (uint16_t)o[3];
}

}  // namespace ref
