// The selection mask buffer and its flags.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace vel {

struct MaskState {
    HeapBuffer<uint16_t> values;  // W*H; 65535 open, 0 closed
    uint8_t enabled = 0;          // painting and loading honour the mask
    uint8_t display = 0;          // the view tints closed pixels
    // How the view tints closed pixels: two colours for alternate 32 x 32
    // cells, each 8-bit component held as value << 8, and the overlay mode (0
    // halves the tint's strength). They outlive documents.
    int32_t tint_a[3] = {};
    int32_t tint_b[3] = {};
    int32_t overlay_mode = 0;
    // Flood masks (one byte per canvas pixel, 1 where marked) are made by the
    // fills into per-call scratch buffers and handed to the mask maker as
    // arguments, so the mask keeps none of its own.
};

}  // namespace vel
