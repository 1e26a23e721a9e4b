// velcore pattern FILE OUT.png [--size W H]: renders a pattern script tiled
// over a W x H canvas (600 x 600 unless given) the way a host shows a
// background: through the "Backgrounds Utility" effect at its native scale.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "commands.h"
#include "host_io.h"
#include "velcore.h"

namespace {

bool parse_side(const char* text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 1 || v > 10000) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int cmd_pattern(int argc, char** argv) {
    const char* file = nullptr;
    const char* out = nullptr;
    int32_t w = 600, h = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 2 < argc) {
            if (!parse_side(argv[i + 1], w) || !parse_side(argv[i + 2], h)) file = out = nullptr, i = argc;
            i += 2;
        } else if (!file) {
            file = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file || !out) {
        std::fprintf(stderr, "usage: velcore pattern FILE OUT.png [--size W H]\n");
        return 2;
    }
    VEL_CreateImage(nullptr, w, h, 16, 0);
    VEL_CreateLayer(2, w, h);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    VEL_SetLayer(2);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    VEL_IPLImageProcess(0, "Backgrounds Utility", 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        file);
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLFreeDstBuffer32();
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    VEL_GetRGBA32Layer(rgba.data(), w * 4, 2);
    VEL_DeleteImage();
    // The background is opaque wherever it was laid; a layer still clear
    // means the file is not a pattern script.
    if (rgba[3] == 0) {
        std::fprintf(stderr, "velcore pattern: '%s' is not a pattern script\n", file);
        return 1;
    }
    if (!write_rgba_by_extension(out, rgba, w, h, 0)) {
        std::fprintf(stderr, "velcore pattern: cannot write '%s'\n", out);
        return 1;
    }
    std::printf("%s -> %s (%d x %d)\n", file, out, w, h);
    return 0;
}
