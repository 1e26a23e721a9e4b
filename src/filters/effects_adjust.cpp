// Displacement bump, quick blur and photo pop.
#include "filters/effects_adjust.h"

#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "core/errors.h"
#include "filters/builtin_filters.h"
#include "filters/pattern_render.h"
#include "filters/processing_buffers.h"
#include "platform/imaging/adjust.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/kernels.h"
#include "platform/imaging/transform.h"
#include "velcore.h"

namespace vel {

namespace {

// Pattern script rendered by our script-effect layer and tiled over the
// texture, made opaque. False when the script does not load or render.
bool render_tiled_pattern(const char* path, uint8_t* texture, int32_t w, int32_t h) {
    HeapBuffer<uint8_t> pattern;
    int32_t pw = 0, ph = 0;
    // On failure the texture has not been touched yet.
    if (!render_pattern_script(path, pattern, pw, ph)) return false;
    // Done once on the pattern before tiling, so every copy already has the swapped order.
    imaging::swap_rb(pattern.data(), pw, ph, pw * 4);
    // The steps are the pattern's own size, so both must be positive for the loops to end. A 300
    // pixel wide pattern on an 800 pixel canvas lands at 0, 300 and 600, the last copy reaching
    // over the right edge.
    for (int32_t y = 0; y < h; y += ph)
        for (int32_t x = 0; x < w; x += pw)
            imaging::overlay(pattern.data(), pw, ph, pw * 4, texture, w, h, w * 4, x, y, 4);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Runs after the tiling, because the overlay may leave partial alpha behind.
    for (std::size_t i = 0; i < count; ++i) texture[i * 4 + 3] = 255;
    return true;
}

}  // namespace

void displacement_bump(Engine& e, const char* path, double amount, int32_t background) {
    const int32_t w = e.doc.W, h = e.doc.H;
    if (w <= 0 || h <= 0) return;
    const std::size_t count = e.doc.pixel_count();
    HeapBuffer<uint8_t> texture, plane;
    texture.allocate_or_throw(count * 4);
    std::memset(texture.data(), 0, texture.bytes());
    if (!render_tiled_pattern(path, texture.data(), w, h)) return;
    if (!have_rgba32_buffers(e)) return;
    plane.allocate_or_throw(count);
    // The bump map is a single grey plane of w bytes a row, made from the coloured texture.
    if (!imaging::to_grayscale8(texture.data(), w, h, w * 4, 4, plane.data(), w)) return;
    // The transform list is kept inside the library, so entries left by an earlier caller would be
    // applied along with this one.
    imaging::clear_all_transforms();
    const bool added =
        imaging::add_bump_map_displacement_transform(w, h, static_cast<float>(amount), plane.data(), w, h);
    uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    uint8_t* D = e.ipl.IPLDstBuffer32.data();
    if (added &&
        imaging::transform_process(S, w, h, w * 4, D, w * 4, 4, 1, static_cast<uint32_t>(background))) {
        VEL_AdjustRGBA32PostFilter(D, w, h);
        store_rgba32_masked(e, D);
    }
    // Reached whether or not the transform worked, so the displacement does not leak into the next
    // use of the list.
    imaging::clear_all_transforms();
}

void blur_more_rgb24(uint8_t* block, int32_t width, int32_t height, int32_t radius, int32_t strength) {
    std::size_t bytes = 0;
    // Also rejects sizes whose byte count, width x height x 3, does not fit.
    if (!block || width <= 0 || height <= 0 || !area_count(width, height, 3, bytes)) return;
    HeapBuffer<uint8_t> temporary;
    temporary.allocate_or_throw(bytes);
    const float k = static_cast<float>(strength * 0.01);
    // The radius division is on integers: 12 gives 2, and anything from 0 to 4 gives 0. The blur
    // writes to the temporary block, which is copied back only on success, so a failure leaves the
    // host's pixels as they were.
    if (imaging::blur_more(block, width, height, temporary.data(), 3, width * 3, width * 3, radius / 5, k,
                           15))
        std::memcpy(block, temporary.data(), temporary.bytes());
}

// Two straight lines that meet at 1 for x = 50: below it 0 gives -2, above it 100 gives 3.
double photo_pop_saturation(double x) {
    return x > 50 ? (x - 50) * 0.02 * 2 + 1 : x * 0.02 * 3 - 2;
}

int32_t photo_pop(Engine& e, int32_t a, double x, int32_t flag) {
    if (!have_rgba32_buffers(e)) return 0;
    const int32_t w = e.doc.W, h = e.doc.H;
    // Sharpen the colours through the scratch RGB24 pair, which never
    // outlives the call; without it the sharpen is skipped.
    quietly([&] {
        alloc_src_buffer24(e);
        alloc_dst_buffer24(e);
        if (imaging::sharpen_image(e.ipl.IPLSrcBuffer24.data(), w, h, 3, w * 3, e.ipl.IPLDstBuffer24.data(),
                                   w * 3, 5, 7))
            store_rgb24_masked(e, e.ipl.IPLDstBuffer24.data());
    });
    // Placed after the quiet block so that both buffers go even when an allocation or the sharpen
    // threw.
    e.ipl.IPLSrcBuffer24.release();
    e.ipl.IPLDstBuffer24.release();
    uint8_t* D = e.ipl.IPLDstBuffer32.data();
    // Only the low byte of the flag counts, so 257 acts like 1.
    if ((flag & 0xFF) == 1) {
        run_builtin_filter(e, filter_hyper_contrast, {.a = {1}});
        store_rgba32_masked(e, D);
        // Reloads the source from the layer just stored, so the next contrast run builds on this
        // one.
        update_src_buffer32(e);
    }
    run_builtin_filter(e, filter_hyper_contrast, {.a = {a}});
    store_rgba32_masked(e, D);
    update_src_buffer32(e);
    update_src_buffer32(e);
    uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    // Works in place on S, which is why S and not D is stored below. A failure returns 0 although
    // the contrast is already in the layer.
    if (!imaging::modify_saturation(S, w, h, 4, w * 4, photo_pop_saturation(x))) return 0;
    store_rgba32_masked(e, S);
    return 1;
}

}  // namespace vel
