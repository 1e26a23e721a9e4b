/*
 * Stores the brush settings and works out at once what the dab code needs per sample: inverse
 * strengths, an opacity factor, the rotation's sine and cosine, and the tip columns to read. A
 * field written without its setter leaves the derived ones stale. Order matters for size: set_size
 * resets the table to one sample per tip pixel, and set_scale_size then spreads its samples over
 * that size.
 */
#include "paint/brush_settings.h"

#include <cmath>

#include "core/arith.h"
#include "core/engine.h"
#include "platform/math/det_math.h"

namespace vel {

void set_color(BrushSettings& b, int32_t r, int32_t g, int32_t bl) {
    // The 8-bit level goes into the high byte: 255 gives 65280, and 256 wraps to 0.
    b.color[0] = static_cast<uint16_t>((r & 0xFF) << 8);
    b.color[1] = static_cast<uint16_t>((g & 0xFF) << 8);
    b.color[2] = static_cast<uint16_t>((bl & 0xFF) << 8);
    b.color[3] = 0xFFFF;
}

void set_color16(BrushSettings& b, int32_t r, int32_t g, int32_t bl) {
    b.color[0] = static_cast<uint16_t>(r);
    b.color[1] = static_cast<uint16_t>(g);
    b.color[2] = static_cast<uint16_t>(bl);
    b.color[3] = 0xFFFF;
}

void set_color_banks(BrushSettings& b, const int32_t rgb[12]) {
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t ch = 0; ch < 3; ++ch)
            b.banks[k][ch] = static_cast<uint16_t>((rgb[3 * k + ch] & 0xFF) << 8);
        b.banks[k][3] = 0xFFFF;
    }
}

void set_blend_strength(BrushSettings& b, int32_t s) {
    b.blend_strength = s;
    if (s > 0) b.blend_inverse = 256 - s;
}

void set_primary_strength(BrushSettings& b, int32_t s) {
    b.primary_strength = s;
    if (s > 0) b.primary_inverse = 256 - s;
}

void set_opacity(BrushSettings& b, int32_t percent) {
    b.opacity = percent;
    // 50 percent gives 64, half of the 128 that leaves coverage unchanged.
    b.opacity_scale = trunc_i32(percent * 1.28);
}

namespace {
// 3*S bytes per variation table; an absurd S keeps the low 32 bits of the
// product (and the table then fails to be made) instead of overflowing.
int32_t variation_length(const Document& d) {
    return static_cast<int32_t>(3u * static_cast<uint32_t>(d.S));
}
}  // namespace

void set_pix_color_vary(Engine& e, int32_t v) {
    e.paint.brush.pix_color_vary = v;
    // At 0 or below the old table stays, but VaryCursor does not read it.
    if (v > 0) MakeRandArrayByte(e.paint.pix_color_vary, 1000, variation_length(e.doc));
}

void set_pix_lum_vary(Engine& e, int32_t v) {
    e.paint.brush.pix_lum_vary = v;
    if (v > 0) MakeRandArrayByte(e.paint.pix_lum_vary, 256, variation_length(e.doc));
}

void set_rotate_mode(BrushSettings& b, int32_t mode, int32_t degrees) {
    b.rotate_mode = mode;
    b.rotation_angle = degrees;
    // The sine comes from the unrounded product, the cosine from the float32
    // radians; both are kept in float32.
    const double radians = degrees * 0.005555555555555556 * 3.14159;
    const float radians_f = static_cast<float>(radians);
    b.rotation_sin = static_cast<float>(dmath::sin(radians));
    b.rotation_cos = static_cast<float>(dmath::cos(static_cast<double>(radians_f)));
}

void set_size(BrushSettings& b, int32_t n) {
    b.brush_size = n;
    b.sample_count = n;
    // Above 1000 the count stays as given while the table is cut short; Sampler::init refuses such
    // a count.
    const int32_t entries = n < kSampleTableLength ? n : kSampleTableLength;
    for (int32_t i = 0; i < entries; ++i) b.sample_table[i] = i;
}

void set_scale_size(BrushSettings& b, int32_t n) {
    if (n < 1) n = 1;
    // With brush_size 0 this cap undoes the lower bound, and the early return below then avoids a
    // division by zero.
    if (n > b.brush_size) n = b.brush_size;
    if (n > 999) n = 999;
    b.sample_count = n;
    if (n < 1) return;  // no brush size yet: no dab is drawn
    const double step = static_cast<double>(b.brush_size) / n;
    const float step_f = static_cast<float>(step);
    // Samples sit mid-span: size 10 with n 4 steps by 2.5 from 1.25 and reads columns 1, 3, 6 and
    // 8.
    double position = step / 2;
    for (int32_t i = 0; i < n; ++i) {
        b.sample_table[i] = trunc_i32(position);
        position = position + step_f;
    }
}

void set_mix_mode(BrushSettings& b, int32_t mode, int32_t amount) {
    b.mix_mode = mode;
    b.mix_amount = amount;
    b.mix_inverse = wrap32(int64_t{256} - amount);
    // Amount 127 gives 0; 191 gives 8, from 64 / 127 * 16 = 8.06.
    b.posterize_shift = trunc_i32((wrap32(int64_t{amount} - 127) * (1.0 / 127)) * 16);
}

}  // namespace vel
