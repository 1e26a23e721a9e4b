/*
 * Lays 16-bit RGBA source rectangles over a destination in place. A merge packs its arguments into
 * a CompositeJob, chooses one row function for its mode and runs that over bands of rows. Each
 * scalar pixel passes from alpha weighting through stage 1 to either a plain copy or stage 2. The
 * vector rows repeat this arithmetic, so a change to it has to be made in both. Byte images are
 * widened first and then take the same path.
 */
#include "layers/compositor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "core/engine.h"
#include "core/row_bands.h"
#include "layers/blend_modes.h"
#include "layers/composite_job.h"
#include "layers/merge_modes.h"
#include "platform/cpu.h"
#include "platform/heap.h"

namespace vel {

namespace {

// One pixel of mode C (already canonical). Integer work first; the float
// stage runs only over a destination that is not fully transparent.
template <int32_t C>
inline void composite_pixel(const CompositeJob& job, const uint16_t* s, const uint16_t* m, uint16_t* d) {
    uint32_t a = s[3];
    // The test reads the source's own alpha, before mask and opacity: a pixel that only these
    // bring to 0 still goes on.
    if (job.skip_transparent && a == 0) return;
    // A mask pixel with alpha 0 leaves a as it is. The product fits 32 bits, and a white mask
    // costs an opaque pixel one step: 65535 * 65535 >> 16 is 65534.
    if (m && m[3] != 0) a = (a * ((uint32_t{m[0]} + m[1] + m[2]) / 3u)) >> 16;
    // Opacity 256 keeps a unchanged; 128 turns 65535 into 32767.
    blend::Source src{s[0], s[1], s[2], (a * job.opacity) >> 8};
    const int32_t L = blend::stage1<C>(src);

    uint32_t out[4];
    // Stage 2 needs Da > 0, since finish16 divides by the output alpha. The copy keeps a colour of
    // 65535, whereas finish16 gives at most 65280.
    if (d[3] == 0) {
        if (blend::is_texturize(L)) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else {
            out[0] = src.r;
            out[1] = src.g;
            out[2] = src.b;
            out[3] = src.u;
        }
    } else {
        // An alpha mode whose stage 1 returns its own code blends as Normal. The two Texture2
        // modes do so only when u is 0; otherwise L is kTexturize2, which also needs the straight
        // colour.
        constexpr int32_t L0 = blend::is_alpha_mode(C) ? kNormal : C;
        constexpr bool kStraight =
            blend::is_texturize(L0) || C == kAlphaShaderTexture2 || C == kAlphaHighlightTexture2;
        const blend::Dest dst = blend::dest_from16<kStraight>(d);
        const float Sa = static_cast<float>(src.u) / 65535.0f;
        // Only the two Texture2 alpha modes ever change the stage-2 mode.
        const blend::Blended b =
            (L == C) ? blend::stage2<L0>(src, Sa, dst) : blend::stage2<kTexturize2>(src, Sa, dst);
        blend::finish16(b, out);
    }
    d[0] = static_cast<uint16_t>(out[0]);
    d[1] = static_cast<uint16_t>(out[1]);
    d[2] = static_cast<uint16_t>(out[2]);
    if (!job.preserve_alpha) d[3] = static_cast<uint16_t>(out[3]);
}

template <int32_t C>
void composite_rows(const CompositeJob& job, int32_t first, int32_t last) {
    for (int32_t r = first; r < last; ++r) {
        const std::ptrdiff_t so = job.src_origin + r * job.src_pitch;
        const uint16_t* s = job.source + so;
        const uint16_t* m = job.mask ? job.mask + so : nullptr;
        uint16_t* d = job.dest + job.dst_origin + r * job.dst_pitch;
        if (m) {
            for (int32_t k = 0; k < job.width; ++k, s += 4, m += 4, d += 4) composite_pixel<C>(job, s, m, d);
        } else {
            for (int32_t k = 0; k < job.width; ++k, s += 4, d += 4) composite_pixel<C>(job, s, nullptr, d);
        }
    }
}

template <int32_t... M>
constexpr std::array<CompositeRowsFn, sizeof...(M)> rows_table(std::integer_sequence<int32_t, M...>) {
    return {&composite_rows<blend::canonical_mode(M)>...};
}

constexpr auto kRows = rows_table(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});

// The widest form of the rows the processor runs; every form gives the
// scalar rows' bits.
CompositeRowsFn rows_for(int32_t code) {
    CompositeRowsFn fn = nullptr;
    const platform::Isa isa = platform::isa_level();
    // The AVX2 lookup gives null where the build lacks that form, and the choice then falls to
    // SSE2 and last to the scalar table. The code must already be canonical, as it indexes kRows
    // unchecked.
    if (isa >= platform::Isa::kAvx2) fn = composite_rows_avx2(code);
    if (!fn && isa >= platform::Isa::kSse2) fn = composite_rows_sse2(code);
    return fn ? fn : kRows[static_cast<std::size_t>(code)];
}

}  // namespace

void composite(const uint16_t* source, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
               int32_t src_pitch, const uint16_t* mask_layer, uint16_t* dest, int32_t dst_x, int32_t dst_y,
               int32_t dst_pitch, int32_t mode, int32_t mask_mode, int32_t opacity, uint8_t preserve_alpha,
               int32_t threads) {
    if (width <= 0 || height <= 0) return;
    CompositeJob job;
    job.source = source;
    job.mask = mask_mode == kLayerMask ? mask_layer : nullptr;
    job.dest = dest;
    job.src_pitch = src_pitch;
    job.dst_pitch = dst_pitch;
    // Both factors are widened before multiplying, so a large plane does not overflow 32 bits.
    // With a pitch of 400, x 10 and y 2 give 2 * 400 + 10 * 4 = 840.
    job.src_origin = static_cast<std::ptrdiff_t>(src_y) * src_pitch + static_cast<std::ptrdiff_t>(src_x) * 4;
    job.dst_origin = static_cast<std::ptrdiff_t>(dst_y) * dst_pitch + static_cast<std::ptrdiff_t>(dst_x) * 4;
    job.width = width;
    job.height = height;
    job.opacity = static_cast<uint32_t>(opacity);
    job.skip_transparent = skips_transparent_source(mode);
    job.preserve_alpha = preserve_alpha != 0;
    const CompositeRowsFn rows = rows_for(blend::canonical_mode(mode));
    // Bands of whole rows, none shorter than 16, so a small merge stays on
    // the calling thread.
    for_row_bands(threads, height, 16, [&](int64_t first, int64_t last) {
        rows(job, static_cast<int32_t>(first), static_cast<int32_t>(last));
    });
}

void MergeRGBA32IntoLayer(Engine& e, const uint8_t* image, uint16_t* plane, int32_t mode, int32_t mask_mode,
                          int32_t opacity, uint8_t preserve_alpha) {
    if (!image || !plane) return;
    const std::size_t values = e.doc.pixel_count() * 4;
    if (values == 0) return;
    HeapBuffer<uint16_t> wide;
    if (!wide.allocate(values)) return;
    // A byte of 255 becomes 65280, the full scale of stage 2's colours; an alpha of 255 also ends
    // at 65280, just under 65535.
    for (std::size_t i = 0; i < values; ++i) wide[i] = static_cast<uint16_t>(image[i] << 8);
    composite(wide.data(), 0, 0, e.doc.W, e.doc.H, e.doc.layer_stride, nullptr, plane, 0, 0,
              e.doc.layer_stride, mode, mask_mode, opacity, preserve_alpha);
}

const uint16_t* merge_mask_for(Engine& e, int32_t slot) {
    const LayerTable& t = e.layers;
    // Slot + 1 has to pass its own check before it is indexed below.
    if (!valid_slot(slot) || slot >= t.top_index || !valid_slot(slot + 1)) return nullptr;
    const LayerSlot& above = t.slots[slot + 1];
    if (!above.pixels || above.visible == 0 || above.mode != kLayerMask) return nullptr;
    // The mask is addressed like a canvas-sized source; a smaller plane could
    // not cover the merged rectangle and is not used.
    if (above.pixels.size() < e.doc.pixel_count() * 4) return nullptr;
    // The result points at the mask layer's own plane, not a copy.
    return above.pixels.data();
}

}  // namespace vel
