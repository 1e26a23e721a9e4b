// Image files on the host's behalf: reading into the import buffer or a host
// buffer, the resolution of a file, writers chosen by extension, the page
// writers, thumbnails and web pictures.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Extensions are compared without regard to case, dot included.
bool extension_is(const char* extension, const char* lower_case);

// Dots per metre for a resolution in dots per inch: trunc(dpi * 39.3700787).
uint32_t dots_per_metre(int32_t dpi);

// 1 when the file was read into the import buffer, else 0 (the buffer then
// stays as it was).
int32_t read_from_file(Engine& e, const char* path);
// 1 when the file's size is width x height and its pixels were copied into
// `dst` (packed, 3 or 4 bytes per pixel), else 0 with `dst` untouched.
int32_t read_from_file_into(Engine& e, uint8_t* dst, int32_t width, int32_t height, const char* path,
                            int32_t channels);

// The file's resolution in dots per inch, snapped to 72, 96, 150, 200, 300,
// 450 or 600 (anything else, and unreadable files, give 72).
int32_t dpi_from_file(const char* path);
int32_t snap_dpi(int32_t dpi);

// The writers by extension; 1 on success, 0 for a failure or an extension
// they do not serve.
int32_t write_to_file_rgb24(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                            const char* extension, int32_t dpi);
int32_t write_to_file_rgba32(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                             const char* extension, int32_t dpi);

// Streams the composed page row by row to the writer of `extension`
// (channels 3: ".bmp", ".png", ".jpg"; channels 4: ".png", ".tga", ".tif").
// Throws std::bad_alloc when the two row buffers cannot be had.
void save_page(Engine& e, const char* path, const char* extension, int32_t dpi, int32_t channels);

// A 24-bit BMP thumbnail within 100 x 100, and a JPEG (quality 75) reduced
// to fit max_width x max_height.
void make_thumbnail(const char* source, const char* thumbnail);
void make_web_pic(const char* source, const char* destination, int32_t max_width, int32_t max_height);

// The operating system's directory in the module-level buffer.
const char* dir_info(Engine& e);

}  // namespace vel
