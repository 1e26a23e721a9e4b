/*
 * Moves the engine's pending import image out to a picture on disk, and makes uniquely named
 * folders under the system's temporary directory.
 */
#include "devices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host_io.h"
#include "velcore.h"

bool write_import(const char* out) {
    const int32_t w = VEL_GetNewRGBAWidth(), h = VEL_GetNewRGBAHeight();
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    VEL_GetNewRGBA32(rgba.data());
    // The pixels are already copied out, so the buffer is emptied even if the write below fails.
    VEL_DeleteNewRGBA();
    return write_rgba_by_extension(out, rgba, w, h, 96);
}

std::string temporary_folder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    for (int i = 0; i < 100; ++i) {
        const std::filesystem::path p =
            base / ("velcore-" + std::to_string(std::rand()) + "-" + std::to_string(i));
        // An existing folder of that name gives false, and the loop tries another name, up to 100
        // times.
        if (std::filesystem::create_directory(p, ec)) return p.string();
    }
    return {};
}
