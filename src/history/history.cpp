/*
 * Keeps the undo history's bookkeeping: the touched rectangle, the back buffer of before-pixels,
 * and the memory count weighed against a limit. Clearing resets the rectangle, releases the
 * records, restarts the count and then refreshes the back buffer and the limit. The automatic
 * limit includes the current count, so the count must be set before it is recomputed.
 */
#include "history/history.h"

#include <algorithm>
#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "platform/os/memory.h"

namespace vel {

// The rectangle starts inside out, (99, 49, 0, 0) on a 100 x 50 canvas, so that widening it by
// minimum and maximum yields just the touched area.
void reset_undo_rect(Engine& e) {
    History& h = e.history;
    h.rect_left = e.doc.W - 1;
    h.rect_top = e.doc.H - 1;
    h.rect_right = 0;
    h.rect_bottom = 0;
}

void release_record(History& h, UndoRecord& r) {
    // The sizes are derived from the rectangle, so it must still be the one the blocks were
    // allocated for.
    const int32_t w = r.right - r.left + 1;
    const int32_t hh = r.bottom - r.top + 1;
    if (r.image) h.memory_kb -= image_block_kb(w, hh);
    if (r.mask) h.memory_kb -= mask_block_kb(w, hh);
    if (h.memory_kb < 0) h.memory_kb = 0;
    r.image.release();
    r.mask.release();
}

void release_all_records(History& h) {
    for (auto& r : h.records) {
        release_record(h, r);
        r.left = r.top = r.right = r.bottom = 0;
    }
}

void save_undo_back_buffer(Engine& e, int32_t slot) {
    History& h = e.history;
    if (h.paused) return;
    const std::size_t n = e.doc.pixel_count();
    LayerSlot* s = slot_with_pixels(e.layers, slot);
    // Buffer sizes count 16-bit values, four per pixel, while the copy counts bytes, eight per
    // pixel.
    if (s && h.back_image && s->pixels.size() >= n * 4 && h.back_image.size() >= n * 4)
        std::memcpy(h.back_image.data(), s->pixels.data(), n * 8);
    if (e.mask.values && h.back_mask && e.mask.values.size() >= n && h.back_mask.size() >= n)
        std::memcpy(h.back_mask.data(), e.mask.values.data(), n * 2);
}

void recompute_undo_limit(Engine& e) {
    History& h = e.history;
    if (!h.automatic) return;
    platform::MemoryStatus m;
    if (!platform::query_memory_status(m)) return;
    const uint64_t avail = std::min(m.avail_physical, m.avail_page) >> 10;
    // Memory the history already uses is added back, since it no longer shows as available.
    int64_t limit = trunc_i32(0.85 * static_cast<double>(avail) + h.memory_kb);
    const int64_t d = (int64_t{e.doc.W} * e.doc.H) / 1024;
    limit -= 20 * d;
    // On a 1000 x 1000 canvas d is 976, so 19520 KB are held back and the limit never falls below
    // 14640 KB.
    limit = std::max(limit, 15 * d);
    h.limit_kb = static_cast<int32_t>(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX));
}

void clear_undo(Engine& e) {
    History& h = e.history;
    reset_undo_rect(e);
    h.paused = 0;
    h.position = 0;
    release_all_records(h);
    // The count starts at the back buffers' own share, 8 bytes of image and 2 of mask per pixel:
    // 9765 KB for 1000 x 1000.
    h.memory_kb = static_cast<int32_t>((int64_t{10} * e.doc.H * e.doc.W) / 1024);
    save_undo_back_buffer(e, e.layers.current_index);
    recompute_undo_limit(e);
}

int32_t set_undo_levels(Engine& e, int32_t n) {
    clear_undo(e);
    e.history.levels = n > kUndoRecords ? kUndoRecords : n;
    return e.history.levels;
}

void reduce_undo(History& h, int32_t amount_kb) {
    int32_t freed = 0;
    // Runs from the oldest record to the newest and stops once enough is freed; records without an
    // image are passed over.
    for (int32_t n = std::max(h.levels, 0) - 1; n >= 0; --n) {
        UndoRecord& r = h.records[n];
        if (!r.image) continue;
        if (freed >= amount_kb) return;
        const int32_t kb = static_cast<int32_t>((int64_t{r.right - r.left + 1} * (r.bottom - r.top + 1) * 10) / 1024);
        r.image.release();
        r.mask.release();
        h.memory_kb = std::max(0, h.memory_kb - kb);
        freed += kb;
    }
}

}  // namespace vel
