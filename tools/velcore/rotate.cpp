// velcore rotate IN OUT left|right: a quarter turn.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "picture_doc.h"
#include "velcore.h"

int cmd_rotate(int argc, char** argv) {
    // The argc test comes first, so argv[3] is read only when it exists.
    const bool left = argc == 4 && std::strcmp(argv[3], "left") == 0;
    const bool right = argc == 4 && std::strcmp(argv[3], "right") == 0;
    if (!left && !right) {
        std::fprintf(stderr, "usage: velcore rotate IN OUT left|right\n");
        return 2;
    }
    PictureDoc doc;
    if (!open_picture("rotate", argv[1], doc)) return 1;
    if (left)
        VEL_IPLRotateLeft();
    else
        VEL_IPLRotateRight();
    // doc still holds the size from before the turn, so the sides are passed swapped: 600 x 400
    // becomes 400 x 600.
    adopt_layer_size(doc, doc.h, doc.w);
    return save_picture("rotate", argv[2], doc);
}
