// velcore resize IN OUT WIDTH HEIGHT [--filter NAME] (default "Bicubic"):
// resamples the picture with one of the engine's named filters.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

namespace {

// The engine leaves the picture alone for any other name; saying so beats
// writing the unchanged picture cut to the new size.
bool known_filter(const char* name) {
    static const char* const kNames[] = {
        "Area Average", "Nearest Neighbor", "Bilinear", "Bicubic",  "Box",     "Triangle",
        "Hamming",      "Gaussian",         "Bell",     "B-Spline", "Cubic 1", "Cubic 2",
        "Lanczos3",     "Mitchell",         "Sinc",     "Hermite",  "Hanning", "Catrom"};
    for (const char* n : kNames)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

}  // namespace

int cmd_resize(int argc, char** argv) {
    const char* filter = "Bicubic";
    int32_t w = 0, h = 0;
    const bool ok = (argc == 5 || (argc == 7 && std::strcmp(argv[5], "--filter") == 0)) &&
                    parse_int_arg(argv[3], w) && parse_int_arg(argv[4], h) && w > 0 && h > 0;
    if (!ok) {
        std::fprintf(stderr, "usage: velcore resize IN OUT WIDTH HEIGHT [--filter NAME]\n");
        return 2;
    }
    if (argc == 7) filter = argv[6];
    if (!known_filter(filter)) {
        std::fprintf(stderr, "velcore resize: unknown filter '%s'\n", filter);
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("resize", argv[1], doc)) return 1;
    VEL_IPLResize(w, h, filter);
    adopt_layer_size(doc, w, h);
    return save_picture("resize", argv[2], doc);
}
