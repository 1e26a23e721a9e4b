/*
 * Sets up one picture as engine layer 2 for an effect, then writes that layer to a file. Opening
 * goes from the import buffer through image and layer to the processing buffers; writing frees
 * those buffers before it copies the layer out.
 */
#include "filter_document.h"

#include <cstdio>
#include <vector>

#include "host_io.h"
#include "velcore.h"

bool open_filter_document(const char* command, const char* in, FilterDocument& d) {
    if (!read_image(in, d.w, d.h)) {
        std::fprintf(stderr, "velcore %s: cannot read '%s'\n", command, in);
        return false;
    }
    d.dpi = VEL_GetDPIFromFile(in);
    VEL_CreateImage(nullptr, d.w, d.h, 16, 0);
    VEL_CreateLayer(2, d.w, d.h);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    load_import_into(2, d.w, d.h);
    // The layer has its pixels by now, so the import buffer is no longer needed.
    VEL_DeleteNewRGBA();
    VEL_SetLayer(2);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    return true;
}

bool write_filter_document(const char* command, const char* out, const FilterDocument& d) {
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLFreeDstBuffer32();
    std::vector<uint8_t> rgba(static_cast<size_t>(d.w) * static_cast<size_t>(d.h) * 4);
    VEL_GetRGBA32Layer(rgba.data(), d.w * 4, 2);
    if (write_rgba_by_extension(out, rgba, d.w, d.h, d.dpi)) return true;
    std::fprintf(stderr, "velcore %s: cannot write '%s'\n", command, out);
    return false;
}
