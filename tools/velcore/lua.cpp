// velcore lua SCRIPT IN OUT [--slider1 N ... --slider6 N] [--flag1 N ... --flag6 N]
// [--style1 N] [--style2 N] [--start-dir DIR]: runs a Lua filter script on a
// picture as a host does: the picture becomes the current layer, the
// processing buffers are made from it, the script's result is stored into the
// layer and the layer is written out. Sliders are 0..1000 as a dialog gives
// them; a paint script the filter records goes under DIR/scripts/.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "filter_document.h"
#include "options.h"
#include "velcore.h"

namespace {

struct LuaArgs {
    const char* script = nullptr;
    const char* in = nullptr;
    const char* out = nullptr;
    int32_t slider[6] = {};
    int32_t style[2] = {};
    int32_t flag[6] = {};
    const char* start_dir = nullptr;
};

bool parse(int argc, char** argv, LuaArgs& a) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int k = 0;
        if (arg[0] == '-' && arg[1] == '-') {
            if (i + 1 >= argc) return false;
            const char* value = argv[++i];
            if (indexed_option(arg, "--slider", 6, k)) {
                if (!parse_int(value, a.slider[k])) return false;
            } else if (indexed_option(arg, "--flag", 6, k)) {
                if (!parse_int(value, a.flag[k])) return false;
            } else if (indexed_option(arg, "--style", 2, k)) {
                if (!parse_int(value, a.style[k])) return false;
            } else if (std::strcmp(arg, "--start-dir") == 0) {
                a.start_dir = value;
            } else {
                return false;
            }
        } else if (!a.script) {
            a.script = arg;
        } else if (!a.in) {
            a.in = arg;
        } else if (!a.out) {
            a.out = arg;
        } else {
            return false;
        }
    }
    return a.script && a.in && a.out;
}

}  // namespace

int cmd_lua(int argc, char** argv) {
    LuaArgs a;
    if (!parse(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: velcore lua SCRIPT IN OUT [--slider1..--slider6 N] [--flag1..--flag6 N] "
                     "[--style1 N] [--style2 N] [--start-dir DIR]\n");
        return 2;
    }
    if (a.start_dir) VEL_SetStartDir(a.start_dir);
    FilterDocument d;
    if (!open_filter_document("lua", a.in, d)) return 1;
    // Errors in the script are shown as "Lua Script Error" on standard error.
    VEL_LuaFilterRun(a.script, a.slider[0], a.slider[1], a.slider[2], a.slider[3], a.slider[4], a.slider[5],
                     a.style[0], a.style[1], a.flag[0], a.flag[1], a.flag[2], a.flag[3], a.flag[4],
                     a.flag[5]);
    const bool ok = write_filter_document("lua", a.out, d);
    VEL_DeleteImage();
    if (!ok) return 1;
    std::printf("%s: %s -> %s (%d x %d)\n", a.script, a.in, a.out, d.w, d.h);
    return 0;
}
