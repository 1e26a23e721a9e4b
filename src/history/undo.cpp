// Recording, undoing and redoing steps. A step keeps only the rectangle that
// changed; its before-pixels come from the back buffer, which always equals the
// current layer and mask as they were after the last recorded step.
#include <algorithm>
#include <utility>

#include "core/engine.h"
#include "core/errors.h"
#include "platform/imaging/kernels.h"

namespace vel {
namespace {

constexpr int32_t kImageValues = 4;  // 16-bit values per RGBA64 pixel
constexpr int32_t kMaskValues = 1;

// A plane of 16-bit values; `pitch` counts 16-bit units. Null when the buffer
// is missing or smaller than its geometry says.
struct Plane {
    uint16_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

Plane packed_plane(HeapBuffer<uint16_t>& b, int32_t w, int32_t h, int32_t values) {
    if (!b || w <= 0 || h <= 0) return {};
    if (b.size() <
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(values))
        return {};
    return {b.data(), w, h, w * values};
}

Plane canvas_plane(HeapBuffer<uint16_t>& b, const Document& d, int32_t values) {
    return packed_plane(b, d.W, d.H, values);
}

Plane layer_plane(LayerSlot* s) {
    if (!s || s->width <= 0 || s->height <= 0 || s->pitch < int64_t{4} * s->width) return {};
    if (s->pixels.size() < static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->height))
        return {};
    return {s->pixels.data(), s->width, s->height, s->pitch};
}

// Copies the w x h rectangle at (fx, fy) of `from` to (tx, ty) of `to` through
// the imaging layer's overlay, which copies unchanged and clips to `to`; the
// source rectangle is clipped to `from` here.
void copy_rect(const Plane& from, int32_t fx, int32_t fy, int32_t w, int32_t h, const Plane& to, int32_t tx,
               int32_t ty, int32_t values) {
    if (!from.data || !to.data || fx < 0 || fy < 0) return;
    const int32_t sw = std::min(w, from.width - fx);
    const int32_t sh = std::min(h, from.height - fy);
    if (sw <= 0 || sh <= 0) return;
    const uint16_t* src = from.data + static_cast<std::size_t>(fy) * static_cast<std::size_t>(from.pitch) +
                          static_cast<std::size_t>(fx) * static_cast<std::size_t>(values);
    imaging::overlay(reinterpret_cast<const uint8_t*>(src), sw, sh, from.pitch * 2,
                     reinterpret_cast<uint8_t*>(to.data), to.width, to.height, to.pitch * 2, tx, ty,
                     values * 2);
}

// Empties records 0 to position - 1 (the redo branch) and moves the undo
// records down to 0 onwards.
void drop_redo_branch(History& h) {
    if (h.position <= 0) return;
    const int32_t p = std::min(h.position, kUndoRecords);
    for (int32_t i = 0; i < p; ++i) release_record(h, h.records[i]);
    const int32_t levels = std::min(h.levels, kUndoRecords);
    for (int32_t j = p; j < levels; ++j) {
        h.records[j - p] = std::move(h.records[j]);
        h.records[j] = UndoRecord{};
    }
    h.position = 0;
}

// Swaps the record's rectangle with the live pixels: afterwards the layer and
// the back buffer hold what the record held, and the record what they held.
// False, with nothing changed, when the record's layer cannot be made current.
bool swap_record(Engine& e, UndoRecord& r) {
    if (r.empty()) return true;
    if (r.layer != e.layers.current_index) select_layer(e, r.layer);
    if (r.image && r.layer != e.layers.current_index) return false;
    const int32_t w = r.right - r.left + 1;
    const int32_t h = r.bottom - r.top + 1;
    if (r.image) {
        const Plane block = packed_plane(r.image, w, h, kImageValues);
        const Plane layer = layer_plane(slot_with_pixels(e.layers, r.layer));
        const Plane back = canvas_plane(e.history.back_image, e.doc, kImageValues);
        copy_rect(block, 0, 0, w, h, layer, r.left, r.top, kImageValues);
        copy_rect(back, r.left, r.top, w, h, block, 0, 0, kImageValues);
        copy_rect(layer, r.left, r.top, w, h, back, r.left, r.top, kImageValues);
    }
    if (r.mask) {
        const Plane block = packed_plane(r.mask, w, h, kMaskValues);
        const Plane mask = canvas_plane(e.mask.values, e.doc, kMaskValues);
        const Plane back = canvas_plane(e.history.back_mask, e.doc, kMaskValues);
        copy_rect(block, 0, 0, w, h, mask, r.left, r.top, kMaskValues);
        copy_rect(back, r.left, r.top, w, h, block, 0, 0, kMaskValues);
        copy_rect(mask, r.left, r.top, w, h, back, r.left, r.top, kMaskValues);
    }
    return true;
}

}  // namespace

void save_undo_buffer(Engine& e, bool save_image, bool save_mask) {
    History& h = e.history;
    if (h.paused) return;
    const int32_t W = e.doc.W;
    const int32_t H = e.doc.H;
    int32_t left = std::max(h.rect_left, 0);
    int32_t top = std::max(h.rect_top, 0);
    int32_t right = std::min(h.rect_right, W - 1);
    int32_t bottom = std::min(h.rect_bottom, H - 1);
    drop_redo_branch(h);
    // Without a touched area (or with one a single pixel wide or high) the
    // step is taken to have changed the whole canvas.
    if (right <= left || bottom <= top) {
        left = 0;
        top = 0;
        right = W - 1;
        bottom = H - 1;
    }
    const int32_t w = right - left + 1;
    const int32_t hh = bottom - top + 1;
    if (w < 1 || hh < 1) return;
    // A step that stores neither plane would only push an empty record that
    // hides the older steps from undo.
    if (!save_image && !save_mask) {
        reset_undo_rect(e);
        return;
    }
    recompute_undo_limit(e);

    // Evict from the oldest end until the step fits the budget and its blocks
    // can be allocated; the oldest record always goes, as the shift below
    // pushes it out.
    const std::size_t area = static_cast<std::size_t>(w) * static_cast<std::size_t>(hh);
    const int64_t step_kb = (int64_t{w} * hh * 10) / 1024;
    UndoRecord step;
    step.left = left;
    step.top = top;
    step.right = right;
    step.bottom = bottom;
    step.layer = e.layers.current_index;
    bool ready = false;
    const int32_t levels = std::clamp(h.levels, 0, kUndoRecords);
    // Refusals while older steps remain to be dropped are retried; only a
    // step that never gets its blocks is a failure of the call.
    RefusalScope making_room;
    for (int32_t n = levels - 1; n >= 0 && !ready; --n) {
        release_record(h, h.records[n]);
        if (h.limit_kb <= step_kb + h.memory_kb && n > 0) continue;
        if (save_image && !step.image && step.image.allocate(area * kImageValues))
            h.memory_kb += image_block_kb(w, hh);
        if (save_mask && !step.mask && step.mask.allocate(area * kMaskValues))
            h.memory_kb += mask_block_kb(w, hh);
        ready = (!save_image || step.image) && (!save_mask || step.mask);
    }
    if (ready) making_room.answer();

    const Plane layer = layer_plane(slot_with_pixels(e.layers, e.layers.current_index));
    const Plane back_image = canvas_plane(h.back_image, e.doc, kImageValues);
    const Plane mask_values = canvas_plane(e.mask.values, e.doc, kMaskValues);
    const Plane back_mask = canvas_plane(h.back_mask, e.doc, kMaskValues);
    if (ready) {
        copy_rect(back_image, left, top, w, hh, packed_plane(step.image, w, hh, kImageValues), 0, 0,
                  kImageValues);
        copy_rect(back_mask, left, top, w, hh, packed_plane(step.mask, w, hh, kMaskValues), 0, 0,
                  kMaskValues);
        for (int32_t i = levels - 1; i > 0; --i) h.records[i] = std::move(h.records[i - 1]);
        h.records[0] = std::move(step);
    } else {
        // No step is recorded; the blocks that did come are given back.
        release_record(h, step);
    }
    // The back buffer follows the layer either way, so the next step's
    // before-pixels are right even when this one could not be kept.
    if (save_image) copy_rect(layer, left, top, w, hh, back_image, left, top, kImageValues);
    if (save_mask) copy_rect(mask_values, left, top, w, hh, back_mask, left, top, kMaskValues);
    reset_undo_rect(e);
}

void undo(Engine& e) {
    History& h = e.history;
    if (h.paused || h.position < 0 || h.position >= std::min(h.levels, kUndoRecords)) return;
    UndoRecord& r = h.records[h.position];
    if (r.empty()) return;
    if (swap_record(e, r)) ++h.position;
}

void redo(Engine& e) {
    History& h = e.history;
    if (h.paused || h.position <= 0 || h.position > kUndoRecords) return;
    UndoRecord& r = h.records[h.position - 1];
    if (!swap_record(e, r)) return;
    --h.position;
}

}  // namespace vel
