// The import buffer `NewRGBA`: making it for a new image, releasing it, and
// reading it out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/raster.h"

namespace vel {

struct Engine;
struct ImportBuffer;

// Releases the old pixels, stores the new size and allocates width x height
// x 4 bytes (uncleared). When that fails, "CreateNewRGBA Excpt" is recorded,
// the pixels stay absent and the size already holds the new values; the
// result is then false.
bool create_new_rgba(ImportBuffer& buffer, int32_t width, int32_t height);
// Makes the buffer hold `rgba` (4 bytes per pixel, rows packed), taking its
// block: the old pixels are released and the size becomes the image's.
void adopt_new_rgba(ImportBuffer& buffer, imaging::Raster&& rgba);
// A device's bitmap into the import buffer (`import_buffer` is the
// ImportBuffer): it changes only when the bitmap's size can be read. Fits the
// bitmap readers of the device services.
bool import_bitmap(const uint8_t* dib, std::size_t size, void* import_buffer);
// Releases the pixels; the size keeps its last values.
void delete_new_rgba(ImportBuffer& buffer);

// True when some pixel has alpha below 255; false without an image.
bool new_rgba_transparent(const ImportBuffer& buffer);
// Copies the image out as packed RGBA32 or RGB24; nothing without an image.
void copy_new_rgba32(const ImportBuffer& buffer, uint8_t* dst);
void copy_new_rgba24(const ImportBuffer& buffer, uint8_t* dst);
// The image resampled to w x h (area average when both sides shrink, else
// bilinear), written as packed RGB24; nothing without an image.
void resized_new_rgba24(const ImportBuffer& buffer, uint8_t* dst, int32_t w, int32_t h);
// Loads the image into the current layer at (0, 0), weighted by the
// selection.
void set_in_new_rgba(Engine& e);

}  // namespace vel
