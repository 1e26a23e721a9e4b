// velcore capture OUT: copies the whole screen and writes it by OUT's
// extension.
#include <cstdio>

#include "commands.h"
#include "devices.h"
#include "velcore.h"

int cmd_capture(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velcore capture OUT\n");
        return 2;
    }
    if (!VEL_ScreenCapture()) {
        std::fprintf(stderr, "velcore capture: there is no screen to capture\n");
        return 1;
    }
    const int32_t w = VEL_GetNewRGBAWidth(), h = VEL_GetNewRGBAHeight();
    if (!write_import(argv[1])) {
        std::fprintf(stderr, "velcore capture: cannot write '%s'\n", argv[1]);
        return 1;
    }
    std::printf("screen -> %s: %d x %d\n", argv[1], w, h);
    return 0;
}
