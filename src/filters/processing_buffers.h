// The canvas-sized 8-bit copies of the current layer that image processing
// works on, and the three ways a result travels back into the layer.
#pragma once

#include <cstdint>

#include "filters/builtin_filters.h"
#include "platform/heap.h"

namespace vel {

struct ProcessingBuffers {
    HeapBuffer<uint8_t> IPLSrcBuffer32;  // RGBA32, W*H*4
    HeapBuffer<uint8_t> IPLDstBuffer32;  // RGBA32
    HeapBuffer<uint8_t> IPLSrcBuffer24;  // RGB24, W*H*3
    HeapBuffer<uint8_t> IPLDstBuffer24;  // RGB24
    int32_t width = 0;                   // canvas size when allocated
    int32_t height = 0;
    FilterParams filter_params;  // the last run of the built-in filter runner

    // "Pattern Explorer" renders a script once per new path: the path it last
    // rendered (NUL-terminated, absent at start) and that picture, RGBA32.
    // Kept from one document to the next.
    struct PatternCache {
        HeapBuffer<char> path;
        HeapBuffer<uint8_t> pixels;
        int32_t width = 0;
        int32_t height = 0;
    } explorer;

    void release_all() {
        IPLSrcBuffer32.release();
        IPLDstBuffer32.release();
        IPLSrcBuffer24.release();
        IPLDstBuffer24.release();
    }
};

struct Engine;

// Allocation and release. Each allocation frees the old block first; a
// refused allocation throws std::bad_alloc (the exports guard it) and leaves
// the buffer absent. The source buffers are filled from the current layer.
void alloc_src_buffer32(Engine& e);
void alloc_dst_buffer32(Engine& e);
void alloc_src_buffer24(Engine& e);
void alloc_dst_buffer24(Engine& e);

// Both RGBA32 buffers, present and of the current canvas size.
bool have_rgba32_buffers(const Engine& e);

// Refills the source buffer from the current layer: the rows converted, 0
// when the buffer is absent or the current layer has no pixels.
int32_t update_src_buffer32(Engine& e);
// Copies a host RGBA32 block of canvas size into the source buffer; 1 when
// copied, 0 when the buffer or the block is absent.
int32_t set_src_buffer32(Engine& e, const uint8_t* pixels);

// The stores every effect ends with, over the whole current layer:
// canvas-sized RGBA32 or RGB24 (colours only), weighted by the selection mask
// and the texture; and the merge through the compositor with a merge-mode
// code, a strength 0..255 and the layer's alpha lock.
void store_rgba32_masked(Engine& e, const uint8_t* buffer);
void store_rgb24_masked(Engine& e, const uint8_t* buffer);
void merge_rgba32(Engine& e, const uint8_t* buffer, int32_t mode, int32_t strength);

}  // namespace vel
