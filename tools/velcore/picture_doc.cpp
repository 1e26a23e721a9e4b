/*
 * Carries one picture from a file into the engine and back out. open_picture imports the file,
 * builds a document of its size and makes the picture the current layer; a command then edits that
 * layer, reports a changed size through adopt_layer_size and finishes with save_picture, which
 * also ends the document. The size in PictureDoc must match the layer by then, because it sizes
 * the buffer the layer is read into. The two argument parsers touch no engine state.
 */
#include "picture_doc.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_io.h"
#include "velcore.h"

namespace {
constexpr int32_t kSlot = 2;
}

bool open_picture(const char* command, const char* path, PictureDoc& doc) {
    if (!read_image(path, doc.w, doc.h)) {
        std::fprintf(stderr, "velcore %s: cannot read '%s'\n", command, path);
        return false;
    }
    doc.dpi = VEL_GetDPIFromFile(path);
    VEL_CreateImage(nullptr, doc.w, doc.h, 16, 0);
    VEL_CreateLayer(kSlot, doc.w, doc.h);
    VEL_SetLayerOptions(kSlot, 1, 0, 100, "Normal");
    load_import_into(kSlot, doc.w, doc.h);
    VEL_DeleteNewRGBA();
    VEL_SetLayer(kSlot);
    return true;
}

void adopt_layer_size(PictureDoc& doc, int32_t w, int32_t h) {
    if (w == doc.w && h == doc.h) return;
    doc.w = w;
    doc.h = h;
    VEL_NewSize(nullptr, w, h, 16, 0);
    VEL_SetLayer(kSlot);
}

int save_picture(const char* command, const char* path, const PictureDoc& doc) {
    std::vector<uint8_t> rgba(static_cast<size_t>(doc.w) * static_cast<size_t>(doc.h) * 4);
    VEL_GetRGBA32Layer(rgba.data(), doc.w * 4, kSlot);
    const bool ok = write_rgba_by_extension(path, rgba, doc.w, doc.h, doc.dpi);
    // Fetched before the document is deleted. An engine error makes the status 1 and is printed
    // after the size, even when the file itself was written.
    const std::string error = VEL_GetLastError();
    VEL_DeleteImage();
    if (!ok) {
        std::fprintf(stderr, "velcore %s: cannot write '%s'\n", command, path);
        return 1;
    }
    std::printf("%s: %s (%d x %d)%s%s\n", command, path, doc.w, doc.h, error.empty() ? "" : ", ",
                error.c_str());
    return error.empty() ? 0 : 1;
}

bool parse_int_arg(const char* text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parse_rgb_arg(const char* text, int32_t rgb[3]) {
    int r = 0, g = 0, b = 0;
    char tail = 0;
    // The %c converts only if something follows the third number: "1,2,3" gives 3 conversions,
    // "1,2,3x" gives 4 and is refused.
    if (std::sscanf(text, "%d,%d,%d%c", &r, &g, &b, &tail) != 3) return false;
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
    return true;
}
