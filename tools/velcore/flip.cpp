// velcore flip IN OUT horizontal|vertical: mirrors left to right or top to
// bottom.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

int cmd_flip(int argc, char** argv) {
    // argv[0] is the command's name, so IN, OUT and the direction make argc 4. Testing argc first
    // keeps strcmp off a null or absent argv[3]; a missing or extra word leaves both flags false.
    const bool horizontal = argc == 4 && std::strcmp(argv[3], "horizontal") == 0;
    const bool vertical = argc == 4 && std::strcmp(argv[3], "vertical") == 0;
    if (!horizontal && !vertical) {
        std::fprintf(stderr, "usage: velcore flip IN OUT horizontal|vertical\n");
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("flip", argv[1], doc)) return 1;
    if (horizontal)
        VEL_IPLFlipHorizontal();
    else
        VEL_IPLFlipVertical();
    return save_picture("flip", argv[2], doc);
}
