// The 64 layer slots and the current-layer selection.
#pragma once

#include <cstdint>

#include "layers/layer_slot.h"

namespace vel {

struct Engine;

struct LayerTable {
    LayerSlot slots[kLayerSlots];
    int32_t current_index = 0;
    LayerSlot* current = nullptr;  // set only by select_layer(); cleared by create
    int32_t top_index = 0;         // highest slot 1..63 with pixels, or 1; see set_layer_options()
    int32_t tracing_source = kTraceSlot;
};

// True for slot numbers inside the table. Negative slots are refused quietly.
inline bool valid_slot(int32_t slot) { return slot >= 0 && slot < kLayerSlots; }
// The slot when it is valid and has a plane, else null.
LayerSlot* slot_with_pixels(LayerTable& table, int32_t slot);

int32_t create_layer(Engine& e, int32_t slot, int32_t width, int32_t height);
void delete_layer(LayerTable& table, int32_t slot);
void swap_layers(LayerTable& table, int32_t a, int32_t b);
int32_t layer_count(const LayerTable& table);
void select_layer(Engine& e, int32_t slot);
void set_layer_options(Engine& e, int32_t slot, int32_t visible, int32_t alpha_lock, int32_t percent,
                       const char* name);
void recompute_top_layer(LayerTable& table);

}  // namespace vel
