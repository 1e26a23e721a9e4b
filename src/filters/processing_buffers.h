// The canvas-sized 8-bit copies of the current layer that image processing
// works on.
#pragma once

#include <cstdint>

#include "core/heap.h"

namespace vel {

struct ProcessingBuffers {
    HeapBuffer<uint8_t> IPLSrcBuffer32;  // RGBA32, W*H*4
    HeapBuffer<uint8_t> IPLDstBuffer32;  // RGBA32
    HeapBuffer<uint8_t> IPLSrcBuffer24;  // RGB24, W*H*3
    HeapBuffer<uint8_t> IPLDstBuffer24;  // RGB24
    int32_t width = 0;                   // canvas size when allocated
    int32_t height = 0;

    void release_all() {
        IPLSrcBuffer32.release();
        IPLDstBuffer32.release();
        IPLSrcBuffer24.release();
        IPLDstBuffer24.release();
    }
};

}  // namespace vel
