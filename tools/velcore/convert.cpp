// velcore convert IN OUT [--dpi N]: reads any image file into the import
// buffer and writes it by OUT's extension. Formats with alpha (".png", ".tga",
// ".tif") get RGBA; the others RGB. Without --dpi the input's resolution is
// kept.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "host_io.h"
#include "velcore.h"

int cmd_convert(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    int32_t dpi = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v <= 0 || v > 100000) {
                std::fprintf(stderr, "velcore convert: bad --dpi value '%s'\n", argv[i]);
                return 2;
            }
            dpi = static_cast<int32_t>(v);
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            in = nullptr;
            break;
        }
    }
    if (!in || !out) {
        std::fprintf(stderr, "usage: velcore convert IN OUT [--dpi N]\n");
        return 2;
    }
    int32_t w = 0, h = 0;
    if (!read_image(in, w, h)) {
        std::fprintf(stderr, "velcore convert: cannot read '%s'\n", in);
        return 1;
    }
    if (dpi < 0) dpi = VEL_GetDPIFromFile(in);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    VEL_GetNewRGBA32(rgba.data());
    VEL_DeleteNewRGBA();
    if (!write_rgba_by_extension(out, rgba, w, h, dpi)) {
        std::fprintf(stderr, "velcore convert: cannot write '%s' (extension '%s')\n", out,
                     extension_of(out).c_str());
        return 1;
    }
    std::printf("%s -> %s: %d x %d, %d dpi\n", in, out, w, h, dpi);
    return 0;
}
