// The forms in which the X11 clipboard carries the engine's bitmap: a PNG
// (with its alpha) and a BMP file (the bitmap behind a 14-byte file header).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/heap.h"

namespace vel::platform {

bool dib_as_bmp(const uint8_t* dib, std::size_t size, HeapBuffer<uint8_t>& out);
bool dib_as_png(const uint8_t* dib, std::size_t size, HeapBuffer<uint8_t>& out);
bool png_as_dib(const uint8_t* data, std::size_t size, HeapBuffer<uint8_t>& out);
bool bmp_as_dib(const uint8_t* data, std::size_t size, HeapBuffer<uint8_t>& out);

}  // namespace vel::platform
