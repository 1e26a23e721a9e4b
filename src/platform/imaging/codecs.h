// Image file codecs of the imaging library. Readers find the type by content,
// not by name, and survive hostile files: they return false and leave `out`
// empty.
#pragma once

#include <cstdint>

#include "platform/imaging/raster.h"

namespace vel::imaging {

enum class FileType : int32_t { Unknown, Bmp, Jpeg, Png, Tiff, Gif, Pcx, Psd, Tga, Emf, Wmf };

// Reads any supported file into an RGBA raster (4 bytes R, G, B, A, packed rows).
bool read_image_rgba(const char* path, Raster& out, FileType* type = nullptr);

// Writes 8-bit RGBA as a PNG of colour type 6 with the given resolution.
bool write_png_rgba(const char* path, const uint8_t* rgba, int32_t width, int32_t height, int32_t stride,
                    int32_t dpi);

}  // namespace vel::imaging
