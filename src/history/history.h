// The undo history: records of changed rectangles, the back buffer they are
// taken from, and the memory budget.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace vel {

struct Engine;

inline constexpr int32_t kUndoRecords = 500;

struct UndoRecord {
    HeapBuffer<uint16_t> image;                        // w*h RGBA64, rows of w pixels; or null
    HeapBuffer<uint16_t> mask;                         // w*h mask values; or null
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive canvas rectangle
    int32_t layer = 0;

    bool empty() const { return !image && !mask; }
};

struct History {
    UndoRecord records[kUndoRecords];  // index 0 is the newest
    int32_t levels = 0;
    int32_t position = 0;  // steps undone and not redone
    uint8_t paused = 0;
    HeapBuffer<uint16_t> back_image;  // W*H RGBA64
    HeapBuffer<uint16_t> back_mask;   // W*H
    // Area touched since the last recorded step; empty is (W-1, H-1, 0, 0).
    int32_t rect_left = 0, rect_top = 0, rect_right = 0, rect_bottom = 0;
    int32_t memory_kb = 0;
    int32_t limit_kb = 0;
    uint8_t automatic = 0;
};

// Memory a record's blocks count, in KB.
inline int32_t image_block_kb(int32_t w, int32_t h) {
    return static_cast<int32_t>((int64_t{w} * h * 8) / 1024);
}
inline int32_t mask_block_kb(int32_t w, int32_t h) {
    return static_cast<int32_t>((int64_t{w} * h * 2) / 1024);
}

void reset_undo_rect(Engine& e);
// Releases a record's blocks, subtracting their memory, and empties it.
void release_record(History& h, UndoRecord& r);
void release_all_records(History& h);
void clear_undo(Engine& e);
void save_undo_back_buffer(Engine& e, int32_t slot);
int32_t set_undo_levels(Engine& e, int32_t n);
void reduce_undo(History& h, int32_t amount_kb);
void recompute_undo_limit(Engine& e);

// Records the undo rectangle (or the whole canvas) of the current layer and,
// when asked, of the mask; then refreshes the back buffer from them.
void save_undo_buffer(Engine& e, bool save_image, bool save_mask);
void undo(Engine& e);
void redo(Engine& e);

}  // namespace vel
