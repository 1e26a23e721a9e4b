// Create, resize and delete of the one document and its buffers.
#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "core/errors.h"
#include "layers/texture_map.h"
#include "paint/blend_buffer.h"

namespace vel {
namespace {

int32_t clamp_side(int32_t v) { return (v < 0 || v > kMaxCanvasSide) ? 100 : v; }

// Brush-sized element counts; a negative S (never valid) allocates nothing.
// A count that does not fit the address space (a huge S in the 32-bit
// build) is SIZE_MAX, which the heap refuses, never a wrapped small one.
std::size_t brush_area(int32_t s, uint32_t per) {
    std::size_t n = 0;
    return s <= 0 ? 0 : area_count(s, s, per, n) ? n : SIZE_MAX;
}
std::size_t dab_area(int32_t s) {
    const int64_t side = int64_t{s} + 25;
    if (side <= 0) return 0;
    const auto n = static_cast<uint64_t>(side) * static_cast<uint64_t>(side);  // side < 2^32: no overflow
    return n <= SIZE_MAX ? static_cast<std::size_t>(n) : SIZE_MAX;
}

int32_t back_buffer_kb(const Document& d) { return static_cast<int32_t>((int64_t{10} * d.W * d.H) / 1024); }

void store_geometry(Document& d, int32_t s, int32_t reserved) {
    d.layer_stride = 4 * d.W;
    d.S = s;
    // The host does not bound S; a stride past the int32 range keeps its low
    // 32 bits (its buffers cannot be had then anyway).
    d.brush_stride = static_cast<int32_t>(static_cast<uint32_t>(s) * 4u);
    d.reserved = reserved;
    d.scale_n = 1;
    d.scale_d = 1;
    d.offset_x = 0;
    d.offset_y = 0;
}

void allocate_brush_buffers(Engine& e) {
    for (auto& dab : e.paint.dab_buffers) dab.allocate_or_throw(dab_area(e.doc.S));
    e.paint.brush_tip.allocate_or_throw(brush_area(e.doc.S, 1));
    e.paint.blend_buffer.allocate_or_throw(brush_area(e.doc.S, 4));
}

void allocate_mask(Engine& e) {
    e.mask.values.allocate_or_throw(e.doc.pixel_count());
    std::memset(e.mask.values.data(), 0xFF, e.mask.values.bytes());
    e.mask.enabled = 1;
    e.doc.tracing_mode = 0;
}

void allocate_back_buffer(Engine& e) {
    e.history.back_image.allocate_or_throw(e.doc.pixel_count() * 4);
    e.history.back_mask.allocate_or_throw(e.doc.pixel_count());
}

void make_grit_tables(Engine& e) {
    MakeRandArrayByte(e.paint.grit_a, 255, kGritTableLength);
    MakeRandArrayByte(e.paint.grit_b, 254, kGritTableLength);
}

// Everything create, resize and delete release, in that order.
void release_document_buffers(Engine& e) {
    e.mask.values.release();
    delete_texture(e.paint);
    e.history.back_image.release();
    e.history.back_mask.release();
    release_all_records(e.history);
    clear_undo(e);
    e.history.memory_kb = 0;
    e.paint.blend_buffer.release();
    e.paint.paint_layer.pixels.release();
    e.paint.brush_tip.release();
    e.paint.tip_source.release();
    for (auto& dab : e.paint.dab_buffers) dab.release();
}

}  // namespace

void create_image(Engine& e, void* owner, int32_t width, int32_t height, int32_t s, int32_t reserved) {
    Document& d = e.doc;
    d.owner = owner;
    d.W = clamp_side(width);
    d.H = clamp_side(height);
    store_geometry(d, s, reserved);
    for (auto& slot : e.layers.slots) slot.pixels.release();
    e.layers.current = nullptr;
    allocate_brush_buffers(e);
    clear_blend_buffer(e.paint, d.S);
    allocate_mask(e);
    e.layers.tracing_source = kTraceSlot;
    allocate_back_buffer(e);
    clear_undo(e);
    e.history.memory_kb = back_buffer_kb(d);
    make_grit_tables(e);
    // The processing buffers belong to the old document; nothing outside the
    // engine holds them, so they are released rather than left unreachable.
    e.ipl.release_all();
}

void new_size(Engine& e, void* owner, int32_t width, int32_t height, int32_t s, int32_t reserved) {
    Document& d = e.doc;
    d.W = clamp_side(width);
    d.H = clamp_side(height);
    d.owner = owner;
    release_document_buffers(e);
    e.ipl.release_all();
    store_geometry(d, s, reserved);
    allocate_brush_buffers(e);
    // A fresh blend buffer would otherwise hold whatever the heap gave until
    // the host loads it; cleared, a first dab with blending is repeatable.
    clear_blend_buffer(e.paint, d.S);
    allocate_mask(e);
    allocate_back_buffer(e);
    clear_undo(e);
    e.history.memory_kb = back_buffer_kb(d);
    make_grit_tables(e);
}

void delete_image(Engine& e) {
    release_document_buffers(e);
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) delete_layer(e.layers, slot);
    e.ipl.release_all();
}

}  // namespace vel
