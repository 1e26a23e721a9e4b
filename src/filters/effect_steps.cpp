/*
 * Carries out the steps of an effect recipe, mostly by handing canvas-sized buffers to the
 * engine's and the imaging layer's routines. The constructor takes the canvas size and both RGBA32
 * pointers once, so those buffers must exist before a run is made and must not be reallocated
 * while it lives. A recipe changes S or D in place and reaches the layer only through a store or
 * merge step. RGB24 buffers and scratch blocks are obtained on demand.
 */
#include "filters/effect_steps.h"

#include <cstring>
#include <new>

#include "core/engine.h"
#include "filters/processing_buffers.h"
#include "paint/alpha_utilities.h"
#include "platform/imaging/kernels.h"
#include "platform/script_fx/script_effects.h"

namespace vel {

EffectRun::EffectRun(Engine& engine, const EffectArgs& args)
    : e(engine),
      a(args),
      w(engine.doc.W),
      h(engine.doc.H),
      S(engine.ipl.IPLSrcBuffer32.data()),
      D(engine.ipl.IPLDstBuffer32.data()),
      stride(engine.doc.W * 4) {}

void EffectRun::refresh() {
    update_src_buffer32(e);
}

void EffectRun::premultiply(uint8_t* x) {
    premultiply_rgba32(x, w, h);
}

void EffectRun::unpremultiply(uint8_t* x) {
    unpremultiply_rgba32(x, w, h, true);
}

void EffectRun::weigh(uint8_t* x) {
    adjust_rgba32_by_mask_and_texture(e, x, 0, 0, w, h);
}

void EffectRun::store(const uint8_t* x) {
    store_rgba32_masked(e, x);
}

void EffectRun::store24(const uint8_t* x) {
    store_rgb24_masked(e, x);
}

void EffectRun::merge(const uint8_t* x, MergeMode mode, int32_t strength) {
    merge_rgba32(e, x, mode, strength);
}

void EffectRun::run(FilterFn filter, const FilterCall& call) {
    run_builtin_filter(e, filter, call);
}

void EffectRun::opaque(uint8_t* x) {
    const std::size_t n = e.doc.pixel_count();
    for (std::size_t i = 0; i < n; ++i) x[i * 4 + 3] = 255;
}

// Each call uses up one of the run's scratch slots, even when the conversion fails and null is
// returned.
uint8_t* EffectRun::grey8(const uint8_t* x, int32_t bpp) {
    uint8_t* plane = scratch(e.doc.pixel_count());
    return imaging::to_grayscale8(x, w, h, w * bpp, bpp, plane, w) ? plane : nullptr;
}

bool EffectRun::grey3(const uint8_t* plane, uint8_t* d24) {
    const uint8_t* planes[3] = {plane, plane, plane};
    return imaging::combine_channels(planes, w, h, d24, w * 3, 3);
}

// The size check also keeps the loops finite, since a step of 0 would never advance. Tiles in the
// last column or row may reach past the canvas: with w = 100 and tw = 40 they start at 0, 40 and
// 80, the last one 20 pixels too wide.
void EffectRun::tile(const uint8_t* t, int32_t tw, int32_t th, uint8_t* x) {
    if (!t || tw <= 0 || th <= 0) return;
    for (int32_t tx = 0; tx < w; tx += tw)
        for (int32_t ty = 0; ty < h; ty += th)
            imaging::overlay(t, tw, th, tw * 4, x, w, h, stride, tx, ty, 4);
}

bool EffectRun::numbered(uint8_t* x, int32_t xw, int32_t xh, int32_t number,
                         std::initializer_list<NumberedValue> values, bool swapped) {
    if (!script_fx::initialize()) return false;
    bool ok = false;
    if (script_fx::add_effect(number, 1)) {
        for (const NumberedValue& v : values) script_fx::set_effect_value(0, v.index, v.value);
        if (swapped) imaging::swap_rb(x, xw, xh, xw * 4);
        ok = script_fx::execute_on_image(x, xw, xh);
        // After a failed run x keeps its exchanged bytes, so a caller must not use it unless the
        // result is true.
        if (swapped && ok) imaging::swap_rb(x, xw, xh, xw * 4);
    }
    script_fx::finish();
    return ok;
}

// Later calls in the same run return the same buffer without refilling it, so colours stored into
// the layer in between do not show up here.
uint8_t* EffectRun::S24() {
    if (!e.ipl.IPLSrcBuffer24) alloc_src_buffer24(e);
    return e.ipl.IPLSrcBuffer24.data();
}

uint8_t* EffectRun::D24() {
    if (!e.ipl.IPLDstBuffer24) alloc_dst_buffer24(e);
    return e.ipl.IPLDstBuffer24.data();
}

// Slots are not handed back during a run: the ninth request throws, and earlier pointers stay
// valid until the run ends.
uint8_t* EffectRun::scratch(std::size_t bytes) {
    if (scratch_used_ == kMaxScratch) throw std::bad_alloc();
    HeapBuffer<uint8_t>& block = scratch_[scratch_used_++];
    block.allocate_or_throw(bytes);
    std::memset(block.data(), 0, bytes);
    return block.data();
}

}  // namespace vel
