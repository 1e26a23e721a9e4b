// velcore crop IN OUT X0 Y0 X1 Y1: keeps the rectangle from (X0, Y0) up to,
// not including, (X1, Y1).
#include <cstdio>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

int cmd_crop(int argc, char** argv) {
    int32_t r[4] = {};
    bool ok = argc == 7;
    for (int i = 0; ok && i < 4; ++i) ok = parse_int_arg(argv[3 + i], r[i]);
    if (!ok || r[2] <= r[0] || r[3] <= r[1]) {
        std::fprintf(stderr, "usage: velcore crop IN OUT X0 Y0 X1 Y1   (X1 > X0, Y1 > Y0)\n");
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("crop", argv[1], doc)) return 1;
    if (r[0] < 0 || r[1] < 0 || r[2] > doc.w || r[3] > doc.h) {
        std::fprintf(stderr, "velcore crop: the rectangle leaves the %d x %d picture\n", doc.w, doc.h);
        VEL_DeleteImage();
        return 1;
    }
    VEL_IPLCrop(r[0], r[1], r[2], r[3]);
    adopt_layer_size(doc, r[2] - r[0], r[3] - r[1]);
    return save_picture("crop", argv[2], doc);
}
