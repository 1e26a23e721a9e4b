// Run-length codecs, line exchange and the whole-layer compressed block.
#include <cstddef>
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "layers/pixel_exchange.h"
#include "layers/rle.h"
#include "platform/heap.h"
#include "platform/imaging/kernels.h"
#include "velcore.h"

using namespace vel;

namespace {

// The canvas-width run of pixels of `row`, or null when the layer or the row
// is not there.
uint16_t* layer_line(Engine& e, int32_t slot, int32_t row) {
    // Rows lie layer_stride apart, counted in 16-bit samples rather than bytes because it is added
    // to a uint16_t pointer.
    uint16_t* plane = canvas_plane(e, slot);
    if (!plane || row < 0 || row >= e.doc.H) return nullptr;
    return plane + static_cast<std::size_t>(row) * static_cast<std::size_t>(e.doc.layer_stride);
}

}  // namespace

// A null pointer gives 0, which no real call returns: the encoder writes at least one 5-byte
// record.
extern "C" VEL_API int32_t VEL_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t count) {
    if (!src || !dst) return 0;
    return rle_encode_rgba(src, dst, count);
}

// On a null argument dst comes back unchanged, so a caller that chains lines through the returned
// address stays where it was.
extern "C" VEL_API uint16_t* VEL_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst,
                                                             int32_t count) {
    if (!src || !dst) return dst;
    return rle_decode_rgba(src, dst, count);
}

extern "C" VEL_API int32_t VEL_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count) {
    if (!src || !dst) return 0;
    return rle_encode_g8(src, dst, count);
}

extern "C" VEL_API void VEL_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count) {
    if (src && dst) rle_decode_g8(src, dst, count);
}

// The host passes no buffer size; dst must hold the worst case of 5 bytes for each of the W canvas
// pixels. A result of 0 means that nothing was written.
extern "C" VEL_API int32_t VEL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t slot, int32_t row) {
    Engine& e = engine();
    const uint16_t* line = layer_line(e, slot, row);
    if (!line || !dst) return 0;
    return rle_encode_rgba(line, dst, e.doc.W);
}

// The stream's length is not passed either: its records must add up to at least W pixels, because
// the decoder reads on until the line is full.
extern "C" VEL_API void VEL_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t slot, int32_t row) {
    Engine& e = engine();
    uint16_t* line = layer_line(e, slot, row);
    if (line && src) rle_decode_rgba(src, line, e.doc.W);
}

// Takes the layer out as 8-bit RGBA into a scratch buffer, then deflates that into dst, so the
// layer itself is only read. The result is the compressed size in bytes, or 0 when there is no
// layer, no destination or no capacity.
extern "C" VEL_API int32_t VEL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t ignored, int32_t capacity,
                                                        int32_t slot, int32_t level) {
    (void)ignored;
    return guarded_value("GetRGBA32Layer Excpt", 0, [&]() -> int32_t {
        Engine& e = engine();
        if (!canvas_plane(e, slot) || !dst || capacity <= 0) return 0;
        HeapBuffer<uint8_t> scratch;
        // Four bytes a pixel, in step with the row stride of W * 4 given to the copy below.
        scratch.allocate_or_throw(e.doc.pixel_count() * 4);
        get_rgba32_layer(e, scratch.data(), e.doc.W * 4, slot);
        const std::size_t n = imaging::deflate_buffer(scratch.data(), scratch.bytes(), dst,
                                                      static_cast<std::size_t>(capacity), level);
        return static_cast<int32_t>(n);
    });
}

// The expected size comes from the layer in the slot, not from the block, so the block must
// inflate to exactly width * height * 4 bytes.
extern "C" VEL_API void VEL_LoadRGBA32LayerCompressed(const uint8_t* src, int32_t ignored, int32_t length,
                                                      int32_t slot) {
    (void)ignored;
    guarded("LoadRGBA32LayerCompressed Excpt", [&] {
        Engine& e = engine();
        LayerSlot* s = slot_with_pixels(e.layers, slot);
        // The sizes are checked while still signed: cast to size_t, a negative length would turn
        // into a huge one.
        if (!s || !src || length <= 0 || s->width <= 0 || s->height <= 0) return;
        HeapBuffer<uint8_t> scratch;
        // Each side is widened before multiplying, since 30000 x 30000 x 4 is 3.6 billion and
        // would overflow a 32-bit int.
        if (!scratch.allocate(static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height) * 4))
            return;
        // A damaged or short block leaves the layer as it was: nothing the
        // inflater did not write may reach the layer.
        const std::size_t got =
            imaging::inflate_buffer(src, static_cast<std::size_t>(length), scratch.data(), scratch.bytes());
        if (got != scratch.bytes()) return;
        load_rgba32_layer(e, scratch.data(), s->width * 4, slot, 0, 0, s->width, s->height, false);
    });
}
