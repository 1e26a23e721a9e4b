// The selection mask buffer and its flags.
#pragma once

#include <cstdint>

#include "core/heap.h"

namespace vel {

struct MaskState {
    HeapBuffer<uint16_t> values;  // W*H; 65535 open, 0 closed
    uint8_t enabled = 0;          // painting and loading honour the mask
    uint8_t display = 0;          // the view tints closed pixels
};

}  // namespace vel
