// velcore fill IN OUT X Y R,G,B [--tolerance N] [--mode NAME]: the fill tool
// clicked at (X, Y); the mode defaults to "Paint Connected", the tolerance
// (0..50000, the host's scale) to 0.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

int cmd_fill(int argc, char** argv) {
    int32_t x = 0, y = 0, rgb[3] = {}, tolerance = 0;
    const char* mode = "Paint Connected";
    bool ok =
        argc >= 6 && parse_int_arg(argv[3], x) && parse_int_arg(argv[4], y) && parse_rgb_arg(argv[5], rgb);
    for (int i = 6; ok && i < argc; i += 2) {
        if (i + 1 >= argc) {
            ok = false;
        } else if (std::strcmp(argv[i], "--tolerance") == 0) {
            ok = parse_int_arg(argv[i + 1], tolerance);
        } else if (std::strcmp(argv[i], "--mode") == 0) {
            mode = argv[i + 1];
        } else {
            ok = false;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "usage: velcore fill IN OUT X Y R,G,B [--tolerance N] [--mode NAME]\n");
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("fill", argv[1], doc)) return 1;
    VEL_IPLFloodFill(rgb[0], rgb[1], rgb[2], x, y, tolerance, mode);
    return save_picture("fill", argv[2], doc);
}
