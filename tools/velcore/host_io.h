// Image files in and out of the host program, through the engine's import
// buffer and file writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads an image file into the engine's import buffer; its size, or false.
bool read_image(const char* path, int32_t& w, int32_t& h);

// Loads the import buffer (w x h) into a layer slot at the canvas origin.
void load_import_into(int32_t slot, int32_t w, int32_t h);

// The extension of a path, dot included ("" when there is none).
std::string extension_of(const char* path);

// Writes an RGBA32 picture by the path's extension: with alpha where the
// format keeps it (".png", ".tga", ".tif"), as RGB otherwise.
bool write_rgba_by_extension(const char* path, std::vector<uint8_t>& rgba, int32_t w, int32_t h, int32_t dpi);
