// The rows of a dab without pixel variation laid by Normal or Multiply over a
// run of destination pixels with a coverage per pixel: its source is the dab
// colour, or (blending) the blend buffer's pixel at each sample, remixed where
// the dab remixes. The row function is chosen once per dab from the mode
// and the writing flags; a scalar form is the reference, and the SSE2 and
// AVX2 forms (dab_rows_sse2.cpp, dab_rows_avx2.cpp) give its bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// The writing flags of a plain dab, as bits of a row function's index.
enum DabRowFlag : uint32_t {
    kDabRowErase = 1,
    kDabRowColor = 2,  // colour lock off
    kDabRowAlpha = 4,  // the destination's alpha may be written
    kDabRowLevel = 8,  // alpha written as the alpha level
    kDabRowBlob = 16,
    kDabRowBlend = 32,  // the source is picked up from the blend buffer
    kDabRowRemix = 64,  // and the blend buffer takes the remixed colour
};
inline constexpr uint32_t kDabRowKinds = 128;

// The flags a row function heeds: an erasing dab writes only alpha, and only
// a blending dab remixes.
constexpr uint32_t dab_row_kind(uint32_t flags) {
    if (flags & kDabRowErase) flags &= ~(kDabRowColor | kDabRowAlpha | kDabRowLevel);
    if (!(flags & kDabRowBlend)) flags &= ~kDabRowRemix;
    return flags;
}

struct DabRowConsts {
    uint32_t s[4];  // the dab colour R, G, B, A: each at most 65535
    // The coverage of a pixel is its tip value c, skipped where the grit byte
    // is above the density; then (c * opacity_scale) >> 7 (at most 128; 128
    // leaves it as it is), weighed by the texture byte t where t < 255 and by
    // the mask value m where m < 65535; a pixel of coverage 0 is left alone,
    // any other gets 65535 where solid.
    int32_t density;
    uint32_t opacity_scale;
    bool solid;
    uint32_t alpha_level;  // at most 65535
    // Blending: the image brush's weighing by the picked-up alpha, the mix with
    // the dab colour (pc0 = primary strength times each dab channel, with the
    // strength and pinv at most 256 together) and the remix strengths (also at
    // most 256 together).
    bool image_brush;
    bool primary;
    uint32_t pinv, pc0[4];
    uint32_t bstr, binv;
};

// The coverage sources of a dab's first row, one value per pixel; the optional
// ones are null where absent. `blend` is the blend buffer's pixels at the
// row's samples (RGBA64), for the blending rows. The next row's tip, grit and
// blend values lie `sample_pitch` pixels further on, its texture, mask and
// destination pixels `canvas_pitch` further on.
struct DabRowCoverage {
    const uint16_t* tip;
    const uint8_t* grit;
    const uint8_t* texture;
    const uint16_t* mask;
    uint16_t* blend;
    std::ptrdiff_t sample_pitch, canvas_pitch;
};

// Lays the dab over `rows` rows of `count` pixels from `dest` (RGBA64).
using DabRowFn = void (*)(const DabRowConsts&, const DabRowCoverage&, uint16_t* dest, int32_t count,
                          int32_t rows);

namespace {
// The sources of the next row. (Internal to each file that uses it, as the
// per-instruction-set files do.)
inline DabRowCoverage next_dab_row(const DabRowCoverage& c) {
    const std::ptrdiff_t s = c.sample_pitch, w = c.canvas_pitch;
    return {c.tip + s,
            c.grit ? c.grit + s : nullptr,
            c.texture ? c.texture + w : nullptr,
            c.mask ? c.mask + w : nullptr,
            c.blend ? c.blend + 4 * s : nullptr,
            s,
            w};
}
}  // namespace

// The row function for mix mode `mode` (Normal 32, or any other value up to
// 33 for Multiply) and the flags, at the engine's instruction-set level.
DabRowFn dab_row(int32_t mode, uint32_t flags);

// The scalar reference and the wide forms (null where the build has none).
DabRowFn dab_row_scalar(int32_t mode, uint32_t flags);
DabRowFn dab_row_sse2(int32_t mode, uint32_t flags);
DabRowFn dab_row_avx2(int32_t mode, uint32_t flags);

}  // namespace vel
