// The record of one layer; the 64-slot table and the paint layer use it.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace vel {

inline constexpr int32_t kLayerSlots = 64;
inline constexpr int32_t kTraceSlot = 0;
inline constexpr int32_t kBackgroundSlot = 1;
inline constexpr int32_t kModeNameCapacity = 50;

struct LayerSlot {
    HeapBuffer<uint16_t> pixels;  // RGBA64, `pitch` 16-bit units per row; null while empty
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // 4 * width
    uint8_t visible = 0;
    uint8_t alphaLock = 0;
    uint16_t opacity = 0;  // 0..256
    char modeName[kModeNameCapacity] = {};
    int32_t mode = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace vel
