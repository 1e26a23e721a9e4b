// The rows of a dab (dab_rows.h) over groups of V::kLanes pixels, one
// pixel per lane, for the per-instruction-set files. Every lane runs the
// scalar rules of dab_pixel.h and gives their bits: the branches become lane
// masks, the divisions by 65535 a multiply-free shift form and the division
// by the output alpha a float estimate corrected to the exact quotient.
//
// Templates over the lane type V of layers/lanes_*.h, which each
// per-instruction-set file defines in its own anonymous namespace, so every
// instance stays in its file. Besides the members the compositor uses, V
// supplies mul16 (products of values below 2^16) and load16 (kLanes uint16
// values widened to lanes).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "paint/dab_rows.h"
#include "paint/mix_modes.h"  // the mode codes only

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel::dab_lanes {

// The lanes as signed values, for the comparisons and conversions of values
// below 2^31 (which the processors have only in signed form).
template <class V>
inline typename V::I as_i(typename V::U x) {
    return reinterpret_cast<typename V::I&>(x);
}

// x / 65535 for every x < 65535 * 65536 (so for every product of two values
// up to 65535), without a division. Write x = 65535q + r with 0 <= r < 65535
// and q <= 65535; then x >> 16 is q where r >= q and q - 1 where r < q, so
// x + (x >> 16) + 1 is 65536q + r + 1 or 65536q + r, both within
// [65536q, 65536q + 65535], and its shift by 16 is q. The sum stays below 2^32.
template <class V>
inline typename V::U div65535(typename V::U x) {
    return (x + (x >> 16) + 1u) >> 16;
}

// min(sum * 65535 / d, 65535), as unsigned integer division gives it, for
// sum <= 65535 and 1 <= d <= 65535, with rcp = 65535.0f / d in float. The
// estimate sum * rcp has a relative error below 2^-22, so where the quotient
// q is at most 65535 it lies within 0.02 of the exact ratio and truncates to
// q - 1, q or q + 1; the remainder sum * 65535 - estimate * d (between -d and
// 2d, exact in 32 bits) tells which, and one step each way gives q. Where q
// exceeds 65535 the estimate is at least 65535 and the result 65535.
template <class V>
inline typename V::U scaled_quotient(typename V::U sum, typename V::U d, typename V::F rcp) {
    using U = typename V::U;
    using I = typename V::I;
    using F = typename V::F;
    F est = __builtin_convertvector(as_i<V>(sum), F) * rcp;
    est = est < 65535.0f ? est : 65535.0f;  // also where d is 0 in a lane that is not used
    const I t = __builtin_convertvector(est, I);
    U q = reinterpret_cast<const U&>(t);
    const U p = (sum << 16) - sum;
    const I r = as_i<V>(p - V::mul16(q, d));
    q = r < 0 ? q - 1u : q;
    q = r >= as_i<V>(d) ? q + 1u : q;
    return as_i<V>(q) < 65535 ? q : U{} + 65535u;
}

// The dab's constants, one value in every lane.
template <class V>
struct Consts {
    typename V::U s[4], full[3], os, level;
    typename V::I density;
    typename V::U pinv, pc0[4], bstr, binv;
    bool solid, opaque, image_brush, primary;
    explicit Consts(const DabRowConsts& k) {
        for (int i = 0; i < 4; ++i) s[i] = typename V::U{} + k.s[i];
        // A fully covered pixel of an opaque Normal dab over a destination
        // that is not transparent gets a = oA = 65535 and these colours.
        for (int i = 0; i < 3; ++i) full[i] = typename V::U{} + ((65535u * k.s[i]) >> 16);
        os = typename V::U{} + k.opacity_scale;
        density = typename V::I{} + k.density;
        level = typename V::U{} + k.alpha_level;
        solid = k.solid;
        opaque = k.s[3] == 65535;
        image_brush = k.image_brush;
        primary = k.primary;
        pinv = typename V::U{} + k.pinv;
        for (int i = 0; i < 4; ++i) pc0[i] = typename V::U{} + k.pc0[i];
        bstr = typename V::U{} + k.bstr;
        binv = typename V::U{} + k.binv;
    }
};

// The coverage of the group at pixel i of the row (0 in a skipped lane).
template <class V>
inline typename V::U coverage(const Consts<V>& k, const DabRowCoverage& cov, int32_t i) {
    using U = typename V::U;
    U c = V::mul16(V::load16(cov.tip + i), k.os) >> 7;
    if (cov.texture) {
        const U t = V::load8(cov.texture + i);
        c = as_i<V>(t) < 255 ? V::mul16(t, c) >> 8 : c;
    }
    if (cov.mask) {
        const U m = V::load16(cov.mask + i);
        c = as_i<V>(m) < 65535 ? V::mul16(m, c) >> 16 : c;
    }
    if (cov.grit) c = as_i<V>(V::load8(cov.grit + i)) > k.density ? U{} : c;
    return c;
}

// One group of lanes at pixel i of the row; false when no lane is written.
template <class V, int32_t M, uint32_t F>
inline bool dab_group(const Consts<V>& k, const DabRowCoverage& cov, int32_t i, uint16_t* dp) {
    using U = typename V::U;
    using I = typename V::I;
    using Fv = typename V::F;
    constexpr bool kErase = (F & kDabRowErase) != 0;
    constexpr bool kColor = (F & kDabRowColor) != 0;
    constexpr bool kAlpha = (F & kDabRowAlpha) != 0;
    constexpr bool kLevel = (F & kDabRowLevel) != 0;
    constexpr bool kBlob = (F & kDabRowBlob) != 0;
    constexpr bool kBlend = (F & kDabRowBlend) != 0;
    constexpr bool kRemix = (F & kDabRowRemix) != 0;
    constexpr bool kNormal = M == kMixNormal;

    U c = coverage<V>(k, cov, i);
    const I on = as_i<V>(c) != 0;
    if (V::none(on)) return false;
    if (k.solid) c = on ? U{} + 65535u : c;

    // The source: the dab colour, or the picked-up pixel.
    U s[4] = {k.s[0], k.s[1], k.s[2], k.s[3]};
    U picked[4];
    uint16_t* bp = kBlend ? cov.blend + 4 * i : nullptr;
    if constexpr (kBlend) {
        V::load(bp, picked);
        for (int j = 0; j < 4; ++j) s[j] = picked[j];
        if (k.image_brush) {
            const I faint = as_i<V>(s[3]) < 65535;
            const U weighed = V::mul16(c, s[3]) >> 16;
            c = faint ? (as_i<V>(weighed) == 0 ? U{} + 1u : weighed) : c;
            s[3] = faint ? U{} + 65535u : s[3];
        }
        if (k.primary)
            for (int j = 0; j < 4; ++j) s[j] = (V::mul16(k.pinv, s[j]) + k.pc0[j]) >> 8;
    }

    U px[4];
    V::load(dp, px);
    const U dA = px[3];
    const I empty = as_i<V>(dA) == 0;
    const U A = s[3];
    const U cA = V::mul16(c, A);
    U o[3], oA;
    if constexpr (kNormal && kBlend) {
        // Lanes that are not written may hold c = 0, whose 65536 - c is out
        // of mul16's range; their results are dropped.
        const U kc = 65536u - c;
        const I clear = as_i<V>(A) == 0;
        const U mixed = ((V::mul16(kc, dA) >> 8) + (cA >> 8)) >> 8;
        for (int j = 0; j < 3; ++j) {
            const U v = ((V::mul16(kc, px[j]) >> 8) + (V::mul16(c, s[j]) >> 8)) >> 8;
            o[j] = empty ? s[j] : (clear ? px[j] : v);
        }
        oA = empty ? cA >> 16 : mixed;
    } else if constexpr (kErase) {
        oA = empty ? cA >> 16 : V::mul16(65535u - c, dA) >> 16;
        for (int j = 0; j < 3; ++j) o[j] = px[j];
    } else if (kNormal && !kBlend && k.opaque && V::all((as_i<V>(c) == 65535) | ~on)) {
        oA = empty ? cA >> 16 : U{} + 65535u;
        for (int j = 0; j < 3; ++j) o[j] = empty ? k.s[j] : k.full[j];
    } else {
        const U a = div65535<V>(cA);
        const U na = 65535u - a, ndA = 65535u - dA;
        const U whole = div65535<V>(V::mul16(ndA, a)) + dA;
        const Fv rcp = 65535.0f / __builtin_convertvector(as_i<V>(whole), Fv);
        for (int j = 0; j < 3; ++j) {
            const U pd = V::mul16(px[j], dA) >> 16;
            const U ps = V::mul16(a, s[j]) >> 16;
            U sum;
            if constexpr (kNormal)
                sum = div65535<V>(V::mul16(pd, na)) + ps;
            else
                sum = div65535<V>(V::mul16(na, pd)) + div65535<V>(V::mul16(ndA, ps)) +
                      div65535<V>(V::mul16(pd, ps));
            o[j] = empty ? s[j] : scaled_quotient<V>(sum, whole, rcp);
        }
        oA = empty ? cA >> 16 : whole;
    }

    if constexpr (kRemix) {
        // The destination as the mode used it: 0 where it was transparent.
        const I clear = as_i<V>(A) == 0;
        U out[4];
        for (int j = 0; j < 3; ++j) {
            const U d = empty ? U{} : px[j];
            U v = ((V::mul16(k.binv, d) + V::mul16(k.bstr, s[j])) >> 8) + 1u;
            v = as_i<V>(v) < 65535 ? v : U{} + 65535u;
            out[j] = clear ? d : (empty ? s[j] : v);
        }
        const U keep = V::mul16(k.binv, dA);
        const U take = V::mul16(k.bstr, A);
        out[3] = clear ? keep >> 8 : (empty ? take >> 8 : (keep + take) >> 8);
        for (int j = 0; j < 4; ++j) out[j] = on ? out[j] : picked[j];
        V::store(bp, out);
    }

    U res[4];
    for (int j = 0; j < 3; ++j) res[j] = (kColor && !kErase) ? (on ? o[j] : px[j]) : px[j];
    if constexpr (kErase) {
        if constexpr (kBlob) {
            const U kept = as_i<V>(oA) > 0x23FF ? oA : U{} + 0x23FFu;
            res[3] = (on & (as_i<V>(dA) > 0x1FFF)) ? kept : dA;
        } else {
            res[3] = on ? oA : dA;
        }
    } else if constexpr (kAlpha) {
        I ok = on;
        if constexpr (kBlob) ok &= (as_i<V>(dA) > 0x1FFF) & (as_i<V>(oA) > 0x1FFF);
        res[3] = ok ? (kLevel ? k.level : oA) : dA;
    } else {
        res[3] = dA;
    }
    V::store(dp, res);
    return true;
}

template <class V, int32_t M, uint32_t F>
inline void dab_row(const Consts<V>& k, const DabRowCoverage& cov, uint16_t* dest, int32_t count) {
    constexpr int32_t W = V::kLanes;
    const int32_t full = count / W * W;
    for (int32_t i = 0; i < full; i += W) dab_group<V, M, F>(k, cov, i, dest + 4 * i);
    const int32_t rest = count - full;
    if (rest > 0) {
        // The last, partial group through padded copies: the padding's tip
        // values are 0, so its lanes are not written.
        const std::size_t n = static_cast<std::size_t>(rest);
        uint16_t tb[W] = {}, mb[W] = {}, db[4 * W] = {}, bb[4 * W] = {};
        uint8_t gb[W] = {}, xb[W] = {};
        const auto copy = [n](auto* to, const auto* from, std::size_t per) {
            return from ? static_cast<decltype(to)>(std::memcpy(to, from, n * per * sizeof *from)) : nullptr;
        };
        const DabRowCoverage padded{copy(tb, cov.tip + full, 1),
                                    cov.grit ? copy(gb, cov.grit + full, 1) : nullptr,
                                    cov.texture ? copy(xb, cov.texture + full, 1) : nullptr,
                                    cov.mask ? copy(mb, cov.mask + full, 1) : nullptr,
                                    cov.blend ? copy(bb, cov.blend + 4 * full, 4) : nullptr,
                                    0,
                                    0};
        std::memcpy(db, dest + 4 * full, n * 8);
        if (dab_group<V, M, F>(k, padded, 0, db)) {
            std::memcpy(dest + 4 * full, db, n * 8);
            if (cov.blend) std::memcpy(cov.blend + 4 * full, bb, n * 8);
        }
    }
}

// The dab's constants are set out once for all its rows.
template <class V, int32_t M, uint32_t F>
void dab_rows(const DabRowConsts& kc, const DabRowCoverage& first, uint16_t* dest, int32_t count,
              int32_t rows) {
    const Consts<V> k(kc);
    DabRowCoverage cov = first;
    for (int32_t r = 0; r < rows; ++r, cov = next_dab_row(cov), dest += 4 * cov.canvas_pitch)
        dab_row<V, M, F>(k, cov, dest, count);
    V::leave();
}

// The row functions of both modes by flags.
template <class V>
struct RowTable {
    std::array<DabRowFn, kDabRowKinds> normal, multiply;
};

template <class V, uint32_t... F>
constexpr RowTable<V> make_row_table(std::integer_sequence<uint32_t, F...>) {
    return {{&dab_rows<V, kMixNormal, dab_row_kind(F)>...}, {&dab_rows<V, kMixMultiply, dab_row_kind(F)>...}};
}

}  // namespace vel::dab_lanes

#pragma GCC diagnostic pop
