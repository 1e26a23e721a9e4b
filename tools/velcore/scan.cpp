// velcore scan OUT: scans one image from the first scanner and writes it by
// OUT's extension.
#include <cstdio>

#include "commands.h"
#include "devices.h"
#include "velcore.h"

int cmd_scan(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velcore scan OUT\n");
        return 2;
    }
    if (!VEL_IsTwain()) {
        std::fprintf(stderr, "velcore scan: no scanner\n");
        return 1;
    }
    if (!VEL_TwainAcquire()) {
        std::fprintf(stderr, "velcore scan: nothing was scanned\n");
        return 1;
    }
    const int32_t w = VEL_GetNewRGBAWidth(), h = VEL_GetNewRGBAHeight();
    if (!write_import(argv[1])) {
        std::fprintf(stderr, "velcore scan: cannot write '%s'\n", argv[1]);
        return 1;
    }
    std::printf("scanner -> %s: %d x %d\n", argv[1], w, h);
    return 0;
}
