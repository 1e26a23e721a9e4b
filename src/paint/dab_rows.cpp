/*
 * Paints a dab's rows one pixel at a time in scalar code and chooses the row function a dab uses.
 * Mode and flags are template parameters, so two compile-time tables map a flag value to its
 * function. Row by row, the coverage sources advance together with the destination. Within a
 * pixel, coverage comes first, then the source colour, the mix, the remix of the blend buffer and
 * the write.
 */
#include "paint/dab_rows.h"

#include <array>
#include <utility>

#include "paint/dab_pixel.h"
#include "platform/cpu.h"

namespace vel {
namespace {

constexpr DabWrite write_of(uint32_t f) {
    DabWrite w;
    w.erase = (f & kDabRowErase) != 0;
    w.color = (f & kDabRowColor) != 0;
    w.alpha = (f & kDabRowAlpha) != 0;
    w.level = (f & kDabRowLevel) != 0;
    w.blob = (f & kDabRowBlob) != 0;
    return w;
}

template <int32_t M, uint32_t F>
void dab_row_ref(const DabRowConsts& k, const DabRowCoverage& cov, uint16_t* dest, int32_t count);

template <int32_t M, uint32_t F>
void dab_rows_ref(const DabRowConsts& k, const DabRowCoverage& first, uint16_t* dest, int32_t count,
                  int32_t rows) {
    DabRowCoverage cov = first;
    for (int32_t r = 0; r < rows; ++r, cov = next_dab_row(cov), dest += 4 * cov.canvas_pitch)
        dab_row_ref<M, F>(k, cov, dest, count);
}

template <int32_t M, uint32_t F>
void dab_row_ref(const DabRowConsts& k, const DabRowCoverage& cov, uint16_t* dest, int32_t count) {
    constexpr DabWrite w = write_of(F);
    constexpr bool kBlend = (F & kDabRowBlend) != 0;
    constexpr bool kRemix = (F & kDabRowRemix) != 0;
    for (int32_t i = 0; i < count; ++i) {
        // A grit byte equal to the density still paints; only one above it skips the pixel.
        if (cov.grit && cov.grit[i] > k.density) continue;
        uint32_t c = (cov.tip[i] * k.opacity_scale) >> 7;
        // 255 passes untouched because (255 * 65535) >> 8 would give 65279 and dim full coverage.
        if (cov.texture && cov.texture[i] < 255) c = (cov.texture[i] * c) >> 8;
        if (cov.mask && cov.mask[i] < 65535) c = (cov.mask[i] * c) >> 16;
        if (c == 0) continue;
        // Comes after the zero test, so solid lifts even coverage 1 to 65535 but paints nothing
        // where there was none.
        if (k.solid) c = 65535;
        uint32_t s[4] = {k.s[0], k.s[1], k.s[2], k.s[3]};
        uint16_t* bp = kBlend ? cov.blend + 4 * i : nullptr;
        if constexpr (kBlend) {
            s[0] = bp[0], s[1] = bp[1], s[2] = bp[2], s[3] = bp[3];
            // Must precede the primary mix, which changes s[3], the alpha the coverage is weighed
            // by.
            if (k.image_brush) image_brush_coverage(c, s);
            if (k.primary) mix_primary(s, k.pinv, k.pc0);
        }
        uint16_t* dp = dest + 4 * i;
        uint32_t d[3] = {dp[0], dp[1], dp[2]};
        const uint32_t dA = dp[3];
        uint32_t o[3], oA;
        mix_low<M>(kBlend, w.erase, c, s, d, dA, o, oA);
        if constexpr (kRemix) remix_pixel(bp, s, d, dA, k.bstr, k.binv);
        write_dab_pixel(dp, w, k.alpha_level, o, oA, dA);
    }
}

template <int32_t M, uint32_t... F>
constexpr auto make_table(std::integer_sequence<uint32_t, F...>) {
    // Flags that are not heeded share a function: index 3 (erase and colour) holds the one for
    // index 1.
    return std::array<DabRowFn, kDabRowKinds>{&dab_rows_ref<M, dab_row_kind(F)>...};
}

constexpr auto kNormalRows = make_table<kMixNormal>(std::make_integer_sequence<uint32_t, kDabRowKinds>{});
constexpr auto kMultiplyRows = make_table<kMixMultiply>(std::make_integer_sequence<uint32_t, kDabRowKinds>{});

}  // namespace

DabRowFn dab_row_scalar(int32_t mode, uint32_t flags) {
    return (mode == kMixNormal ? kNormalRows : kMultiplyRows)[flags % kDabRowKinds];
}

DabRowFn dab_row(int32_t mode, uint32_t flags) {
    // A wide form may be null, so the choice falls from AVX2 to SSE2 and then to the scalar table.
    DabRowFn fn = nullptr;
    const platform::Isa isa = platform::isa_level();
    if (isa >= platform::Isa::kAvx2) fn = dab_row_avx2(mode, flags);
    if (!fn && isa >= platform::Isa::kSse2) fn = dab_row_sse2(mode, flags);
    return fn ? fn : dab_row_scalar(mode, flags);
}

}  // namespace vel
