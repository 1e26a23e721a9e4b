// velcore gradient IN OUT X0 Y0 X1 Y1 R,G,B [R,G,B ...] [--type Linear|Radial]:
// a gradient through up to four colours from (X0, Y0) to (X1, Y1), merged
// over the picture; one colour fades in from transparent.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

int cmd_gradient(int argc, char** argv) {
    int32_t p[4] = {}, rgb[12] = {}, count = 0;
    const char* type = "Linear";
    bool ok = argc >= 8;
    for (int i = 0; ok && i < 4; ++i) ok = parse_int_arg(argv[3 + i], p[i]);
    for (int i = 7; ok && i < argc; ++i) {
        if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
            type = argv[++i];
        } else {
            ok = count < 4 && parse_rgb_arg(argv[i], rgb + count * 3);
            ++count;
        }
    }
    if (!ok || count == 0) {
        std::fprintf(stderr,
                     "usage: velcore gradient IN OUT X0 Y0 X1 Y1 R,G,B [R,G,B ...] [--type Linear|Radial]\n");
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("gradient", argv[1], doc)) return 1;
    VEL_IPLGradient(rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5], rgb[6], rgb[7], rgb[8], rgb[9], rgb[10],
                    rgb[11], count, p[0], p[1], p[2], p[3], type);
    return save_picture("gradient", argv[2], doc);
}
