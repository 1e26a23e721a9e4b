// How device services hand bitmaps to the engine and take them from it. A
// bitmap travels as a device-independent bitmap: an information header, its
// colour table, then the pixel rows, as the imaging library reads and writes
// it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::platform {

// Receives a bitmap that the backend holds only for the duration of the call
// (a locked system block, a received selection); returns whether it used it.
using BitmapReader = bool (*)(const uint8_t* dib, std::size_t size, void* context);

// Fills a zeroed block of the size the caller asked for; returns whether the
// block now holds a bitmap.
using BitmapWriter = bool (*)(uint8_t* block, std::size_t size, void* context);

}  // namespace vel::platform
