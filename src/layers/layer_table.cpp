/*
 * Creates, frees, swaps and selects the layer slots of the engine's table. A slot is occupied
 * while its `pixels` buffer is non-null; its size, mode and options outlive the plane. Selection
 * and option changes also keep the paint texture map in step: they drop it when the slot at hand
 * is in Texturize3 mode, and build it from a visible Texturize3 layer that is not the current one.
 * top_index is refreshed here by set_layer_options(), not by creating, deleting or swapping
 * layers.
 */
#include "layers/layer_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/arith.h"
#include "core/engine.h"
#include "core/errors.h"
#include "layers/merge_modes.h"
#include "layers/texture_map.h"

namespace vel {

LayerSlot* slot_with_pixels(LayerTable& table, int32_t slot) {
    if (!valid_slot(slot)) return nullptr;
    LayerSlot& s = table.slots[slot];
    return s.pixels ? &s : nullptr;
}

int32_t create_layer(Engine& e, int32_t slot, int32_t width, int32_t height) {
    if (!valid_slot(slot)) return 0;
    LayerSlot& s = e.layers.slots[slot];
    // A plane of another size goes first, so the old and the new one are never held together; a
    // plane of the same size is reused.
    if (s.pixels && (s.width != width || s.height != height)) s.pixels.release();
    s.width = width;
    s.height = height;
    s.pitch = static_cast<int32_t>(4u * static_cast<uint32_t>(width));  // keeps the low 32 bits
    std::size_t values = 0;
    if (!area_count(width, height, 4, values)) {
        if (width < 0 || height < 0) return 0;  // no such plane: a bad argument, not a lack of memory
        values = SIZE_MAX;                      // more than any heap holds: refused and reported below
    }
    if (!s.pixels) {
        RefusalScope first_try;
        if (!s.pixels.allocate(values)) {
            // Whole megabytes of the plane: w * h * 8 / 1048576 is w * h / 131072,
            // which cannot overflow for any size.
            const uint64_t mb =
                uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) / 131072u;
            // A 4000 x 3000 plane passes 91 here (12000000 / 131072, rounded down).
            reduce_undo(e.history, static_cast<int32_t>(std::min<uint64_t>(mb, INT32_MAX)));
            // A retry that gets the plane makes the first refusal good.
            if (s.pixels.allocate(values)) first_try.answer();
        }
    }
    if (!s.pixels) return 0;
    // The background starts as opaque white, any other slot as transparent black. A reused plane
    // is wiped as well.
    std::memset(s.pixels.data(), slot == kBackgroundSlot ? 0xFF : 0x00, s.pixels.bytes());
    return 1;
}

void delete_layer(LayerTable& table, int32_t slot) {
    if (!valid_slot(slot)) return;
    table.slots[slot].pixels.release();
}

void swap_layers(LayerTable& table, int32_t a, int32_t b) {
    if (!valid_slot(a) || !valid_slot(b) || a == b) return;
    // Whole records trade places, so current_index and current stay on their position and now see
    // the other layer.
    std::swap(table.slots[a], table.slots[b]);
}

int32_t layer_count(const LayerTable& table) {
    int32_t n = 0;
    for (const auto& s : table.slots) n += s.pixels ? 1 : 0;
    return n;
}

void select_layer(Engine& e, int32_t slot) {
    LayerTable& t = e.layers;
    LayerSlot* s = slot_with_pixels(t, slot);
    if (!s) return;
    if (s->mode == kTexturize3 && e.paint.texture_map) delete_texture(e.paint);
    // The layer being left stops being current, so from now on its texture takes part.
    if (slot != t.current_index && valid_slot(t.current_index)) {
        const LayerSlot& cur = t.slots[t.current_index];
        if (cur.visible && cur.mode == kTexturize3) create_texture(e, t.current_index);
    }
    t.current_index = slot;
    t.current = s;
    save_undo_back_buffer(e, slot);
}

void recompute_top_layer(LayerTable& table) {
    table.top_index = 1;
    for (int32_t i = 1; i < kLayerSlots; ++i)
        if (table.slots[i].pixels) table.top_index = i;
}

void set_layer_options(Engine& e, int32_t slot, int32_t visible, int32_t alpha_lock, int32_t percent,
                       const char* name) {
    if (!valid_slot(slot)) return;
    LayerSlot& s = e.layers.slots[slot];
    // Tests the mode the slot had until now, so this must run before s.mode is overwritten.
    if (s.mode == kTexturize3 && e.paint.texture_map) delete_texture(e.paint);
    s.visible = static_cast<uint8_t>(visible);
    s.alphaLock = static_cast<uint8_t>(alpha_lock);
    s.opacity = static_cast<uint16_t>(percent_to_256(percent));
    std::memset(s.modeName, 0, sizeof s.modeName);
    // A name of 50 characters or more leaves modeName empty, as the terminator would not fit.
    if (name && std::strlen(name) < static_cast<std::size_t>(kModeNameCapacity))
        std::memcpy(s.modeName, name, std::strlen(name) + 1);
    s.mode = merge_mode_code(name);
    recompute_top_layer(e.layers);
    if (slot != e.layers.current_index && s.visible && s.mode == kTexturize3) create_texture(e, slot);
}

}  // namespace vel
