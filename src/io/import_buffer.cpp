/*
 * Holds one imported RGBA image: a source either gets a fresh block to fill or hands over a
 * finished raster, and the readers then copy, convert, resample or load it into a layer. A null
 * pixel pointer means no image, and readers test that rather than width and height, which outlive
 * the pixels. Rows are packed at width * 4 bytes, which the whole-block copy and the alpha scan
 * rely on.
 */
#include "io/import_buffer.h"

#include <cstring>
#include <new>

#include "core/engine.h"
#include "core/errors.h"
#include "io/io_state.h"
#include "layers/pixel_exchange.h"
#include "platform/heap.h"
#include "platform/imaging/dib.h"
#include "platform/imaging/kernels.h"

namespace vel {

bool create_new_rgba(ImportBuffer& buffer, int32_t width, int32_t height) {
    delete_new_rgba(buffer);
    buffer.width = width;
    buffer.height = height;
    // Widened before multiplying: 40000 x 30000 needs 4,800,000,000 bytes, more than 32 bits hold.
    const uint64_t bytes = (width > 0 && height > 0)
                               ? uint64_t{static_cast<uint32_t>(width)} * 4u * static_cast<uint32_t>(height)
                               : 0;
    // The block comes from the engine's heap (so that a refusal can be
    // provoked in tests) and is released by the raster, which uses the same
    // heap underneath.
    // Its own message, not that of the export it serves.
    void* block = nullptr;
    guarded("CreateNewRGBA Excpt", [&] {
        // A row must fit the int32_t stride set below: width 536870911 gives 2147483644 bytes,
        // while 536870912 gives 2147483648 and is refused. A refused size leaves the block null
        // and takes the same throw as a failed allocation.
        if (bytes > 0 && bytes <= (SIZE_MAX >> 1) && uint64_t{static_cast<uint32_t>(width)} * 4u <= INT32_MAX)
            block = heap_alloc(static_cast<std::size_t>(bytes));
        if (!block) throw std::bad_alloc();
    });
    if (!block) return false;
    buffer.image.pixels = static_cast<uint8_t*>(block);
    buffer.image.width = width;
    buffer.image.height = height;
    buffer.image.channels = 4;
    buffer.image.stride = width * 4;
    return true;
}

void adopt_new_rgba(ImportBuffer& buffer, imaging::Raster&& rgba) {
    delete_new_rgba(buffer);
    // The size is read before the move, which may empty `rgba`.
    buffer.width = rgba.width;
    buffer.height = rgba.height;
    buffer.image = std::move(rgba);
}

bool import_bitmap(const uint8_t* dib, std::size_t size, void* import_buffer) {
    ImportBuffer& buffer = *static_cast<ImportBuffer*>(import_buffer);
    int32_t w = 0, h = 0;
    // Tested first because create_new_rgba drops the old image.
    if (!imaging::dib_size(dib, size, w, h)) return false;
    if (!create_new_rgba(buffer, w, h)) return false;
    return imaging::dib_to_rgba(dib, size, 255, buffer.pixels());
}

void delete_new_rgba(ImportBuffer& buffer) {
    buffer.image.release();
}

bool new_rgba_transparent(const ImportBuffer& buffer) {
    const uint8_t* p = buffer.pixels();
    if (!p) return false;
    const std::size_t n = buffer.image.bytes();
    for (std::size_t i = 3; i < n; i += 4)
        if (p[i] < 255) return true;
    return false;
}

void copy_new_rgba32(const ImportBuffer& buffer, uint8_t* dst) {
    if (!buffer.pixels() || !dst) return;
    std::memcpy(dst, buffer.pixels(), buffer.image.bytes());
}

void copy_new_rgba24(const ImportBuffer& buffer, uint8_t* dst) {
    const imaging::Raster& r = buffer.image;
    if (!r.pixels || !dst) return;
    imaging::rgba_to_rgb(r.pixels, r.width, r.height, r.stride, dst, r.width * 3);
}

void resized_new_rgba24(const ImportBuffer& buffer, uint8_t* dst, int32_t w, int32_t h) {
    const imaging::Raster& r = buffer.image;
    if (!r.pixels || !dst || w <= 0 || h <= 0) return;
    imaging::Raster scratch;
    if (!scratch.allocate(w, h, 4)) throw std::bad_alloc();
    // Both sides must shrink for the area average: 800 x 600 to 400 x 300 takes it, to 400 x 600
    // goes bilinear.
    const bool ok = (w < r.width && h < r.height)
                        ? imaging::decimate(r.pixels, r.width, r.height, r.stride, scratch.pixels, w, h,
                                            scratch.stride, 4)
                        : imaging::resize_bilinear(r.pixels, r.width, r.height, r.stride, scratch.pixels, w,
                                                   h, scratch.stride, 4);
    // Resampling runs on 4 channels in the scratch raster, so `dst` stays untouched when it fails.
    if (ok) imaging::rgba_to_rgb(scratch.pixels, w, h, scratch.stride, dst, w * 3);
}

void set_in_new_rgba(Engine& e) {
    ImportBuffer& b = e.io.new_rgba;
    if (!b.pixels()) return;
    load_rgba32_layer(e, b.pixels(), b.width * 4, e.layers.current_index, 0, 0, b.width, b.height, true);
}

}  // namespace vel
