// velcore text IN OUT X Y TEXT [--rgb R,G,B]: draws TEXT with its top-left
// at (X, Y) in the font VEL_ChooseFont picks (without a dialog: the engine's
// default sans face), anti-aliased over the picture's pixels.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

int cmd_text(int argc, char** argv) {
    int32_t x = 0, y = 0, rgb[3] = {0, 0, 0};
    bool ok = (argc == 6 || (argc == 8 && std::strcmp(argv[6], "--rgb") == 0)) && parse_int_arg(argv[3], x) &&
              parse_int_arg(argv[4], y);
    if (ok && argc == 8) ok = parse_rgb_arg(argv[7], rgb);
    if (!ok) {
        std::fprintf(stderr, "usage: velcore text IN OUT X Y TEXT [--rgb R,G,B]\n");
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("text", argv[1], doc)) return 1;
    if (!VEL_ChooseFont()) {
        std::fprintf(stderr, "velcore text: no font was chosen\n");
        VEL_DeleteImage();
        return 1;
    }
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLText(rgb[0], rgb[1], rgb[2], x, y, 0, 0, 0, 0, argv[5], 1);
    VEL_IPLFreeSrcBuffer32();
    return save_picture("text", argv[2], doc);
}
