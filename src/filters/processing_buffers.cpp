// Allocation, refresh and the stores of the processing buffers.
#include "filters/processing_buffers.h"

#include <cstring>

#include "core/engine.h"
#include "layers/compositor.h"
#include "velcore.h"

namespace vel {

namespace {

std::size_t canvas_pixels(const Engine& e) {
    return e.doc.pixel_count();
}

// The rows converted from the current layer; a current slot without pixels,
// or no current layer yet, leaves the block as it was.
int32_t fill_src32(Engine& e) {
    if (!e.layers.current) return 0;
    // The stride is given in bytes, four for each pixel, so the block must already hold W*4 bytes
    // for every canvas row.
    return VEL_GetRGBA32Layer(e.ipl.IPLSrcBuffer32.data(), e.doc.W * 4, e.layers.current_index);
}

// Only the two RGBA32 allocations record the size; the RGB24 ones leave it alone.
void note_size(Engine& e) {
    e.ipl.width = e.doc.W;
    e.ipl.height = e.doc.H;
}

}  // namespace

void alloc_src_buffer32(Engine& e) {
    // A refused allocation throws here, before the recorded size or the pixels are touched.
    e.ipl.IPLSrcBuffer32.allocate_or_throw(canvas_pixels(e) * 4);
    note_size(e);
    fill_src32(e);
}

void alloc_dst_buffer32(Engine& e) {
    e.ipl.IPLDstBuffer32.allocate_or_throw(canvas_pixels(e) * 4);
    note_size(e);
}

void alloc_src_buffer24(Engine& e) {
    e.ipl.IPLSrcBuffer24.allocate_or_throw(canvas_pixels(e) * 3);
    if (e.layers.current) VEL_GetRGB24(e.ipl.IPLSrcBuffer24.data(), e.doc.W * 3);
}

void alloc_dst_buffer24(Engine& e) {
    e.ipl.IPLDstBuffer24.allocate_or_throw(canvas_pixels(e) * 3);
}

bool have_rgba32_buffers(const Engine& e) {
    // Measured against the present document, so a block left from a canvas of another pixel count
    // fails: 100 x 50 needs 20000 bytes.
    const std::size_t bytes = canvas_pixels(e) * 4;
    return e.ipl.IPLSrcBuffer32 && e.ipl.IPLDstBuffer32 && e.ipl.IPLSrcBuffer32.size() == bytes &&
           e.ipl.IPLDstBuffer32.size() == bytes;
}

int32_t update_src_buffer32(Engine& e) {
    // A block of another size is refused, because the conversion writes rows for the present
    // canvas.
    if (!e.ipl.IPLSrcBuffer32 || e.ipl.IPLSrcBuffer32.size() != canvas_pixels(e) * 4) return 0;
    return fill_src32(e);
}

int32_t set_src_buffer32(Engine& e, const uint8_t* pixels) {
    if (!e.ipl.IPLSrcBuffer32 || !pixels) return 0;
    // The length comes from the buffer, so the host's block must hold at least that many bytes.
    std::memcpy(e.ipl.IPLSrcBuffer32.data(), pixels, e.ipl.IPLSrcBuffer32.size());
    return 1;
}

void store_rgba32_masked(Engine& e, const uint8_t* buffer) {
    VEL_LoadRGBA32(buffer, e.doc.W * 4, 1);
}

void store_rgb24_masked(Engine& e, const uint8_t* buffer) {
    VEL_LoadRGB24(buffer, e.doc.W * 3, 1);
}

void merge_rgba32(Engine& e, const uint8_t* buffer, int32_t mode, int32_t strength) {
    LayerSlot* layer = e.layers.current;
    // The buffer is canvas-sized and travels without dimensions, so a layer of any other size is
    // left unmerged.
    if (!layer || !layer->pixels || layer->width != e.doc.W || layer->height != e.doc.H) return;
    MergeRGBA32IntoLayer(e, buffer, layer->pixels.data(), mode, 0, strength, layer->alphaLock);
}

}  // namespace vel
