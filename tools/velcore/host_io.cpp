/*
 * Moves pictures between files and the engine's import buffer, layers and writers. read_image
 * leaves the pixels in the import buffer, so load_import_into has to run before that buffer is
 * deleted or filled again.
 */
#include "host_io.h"

#include <cstring>

#include "velcore.h"

bool read_image(const char* path, int32_t& w, int32_t& h) {
    if (!VEL_ReadFromFile(path)) return false;
    w = VEL_GetNewRGBAWidth();
    h = VEL_GetNewRGBAHeight();
    return w > 0 && h > 0;
}

void load_import_into(int32_t slot, int32_t w, int32_t h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    VEL_GetNewRGBA32(pixels.data());
    VEL_LoadRGBA32Layer(pixels.data(), w * 4, slot, 0, 0, w, h, 0);
}

std::string extension_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    // A dot before the last slash belongs to a directory: "a.b/pic" gives "", while "a.b/pic.png"
    // gives ".png".
    if (!dot || (slash && dot < slash)) return {};
    return dot;
}

namespace {

bool has_alpha_writer(std::string ext) {
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".png" || ext == ".tga" || ext == ".tif";
}

}  // namespace

bool write_rgba_by_extension(const char* path, std::vector<uint8_t>& rgba, int32_t w, int32_t h,
                             int32_t dpi) {
    const std::string ext = extension_of(path);
    if (has_alpha_writer(ext) && VEL_WriteToFileRGBA32(rgba.data(), w, h, path, ext.c_str(), dpi))
        return true;
    // Reached for other extensions, and also when the alpha writer fails. Every fourth byte is
    // dropped, so pixel 2 moves from offset 8 to offset 6.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i)
        std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return VEL_WriteToFileRGB24(rgb.data(), w, h, path, ext.c_str(), dpi) != 0;
}
