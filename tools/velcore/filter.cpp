// velcore filter NAME IN OUT [--s1 N ... --s6 N] [--st1 N] [--st2 N] [--f1 N ... --f6 N]
// [--rgb R,G,B] [--seed N] [--path FILE]: runs a named effect on a picture the
// way a host does, starting from the settings `velcore effects` lists: the picture becomes the current layer,
// the processing buffers are made from it, the effect stores its result into the layer, and the layer is
// written out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "effect_catalog.h"
#include "filter_document.h"
#include "options.h"
#include "velcore.h"

namespace {

struct FilterArgs {
    const char* name = nullptr;
    const char* in = nullptr;
    const char* out = nullptr;
    int32_t slider[6] = {};
    int32_t style[2] = {};
    int32_t flag[6] = {};
    int32_t rgb[3] = {};
    int32_t seed = 0;
    const char* path = "";
};

// The catalogue's settings for the effect named first, if it has them.
void start_from_defaults(int argc, char** argv, FilterArgs& a) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] == '-') {
            ++i;
            continue;
        }
        const EffectDefaults* d = find_effect_defaults(argv[i]);
        if (!d) return;
        for (int k = 0; k < 6; ++k) {
            a.slider[k] = d->s[k];
            a.flag[k] = d->f[k];
        }
        a.style[0] = d->st1;
        a.style[1] = d->st2;
        for (int k = 0; k < 3; ++k) a.rgb[k] = d->rgb[k];
        a.seed = d->seed;
        a.path = d->path;
        return;
    }
}

bool parse(int argc, char** argv, FilterArgs& a) {
    start_from_defaults(argc, argv, a);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int k = 0;
        if (arg[0] == '-' && arg[1] == '-') {
            if (i + 1 >= argc) return false;
            const char* value = argv[++i];
            if (indexed_option(arg, "--st", 2, k)) {
                if (!parse_int(value, a.style[k])) return false;
            } else if (indexed_option(arg, "--s", 6, k)) {
                if (!parse_int(value, a.slider[k])) return false;
            } else if (indexed_option(arg, "--f", 6, k)) {
                if (!parse_int(value, a.flag[k])) return false;
            } else if (std::strcmp(arg, "--seed") == 0) {
                if (!parse_int(value, a.seed)) return false;
            } else if (std::strcmp(arg, "--path") == 0) {
                a.path = value;
            } else if (std::strcmp(arg, "--rgb") == 0) {
                if (std::sscanf(value, "%d,%d,%d", &a.rgb[0], &a.rgb[1], &a.rgb[2]) != 3) return false;
            } else {
                return false;
            }
        } else if (!a.name) {
            a.name = arg;
        } else if (!a.in) {
            a.in = arg;
        } else if (!a.out) {
            a.out = arg;
        } else {
            return false;
        }
    }
    return a.name && a.in && a.out;
}

}  // namespace

int cmd_filter(int argc, char** argv) {
    FilterArgs a;
    if (!parse(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: velcore filter NAME IN OUT [--s1..--s6 N] [--st1 N] [--st2 N] [--f1..--f6 N] "
                     "[--rgb R,G,B] [--seed N] [--path FILE]\n");
        return 2;
    }
    if (!find_effect_defaults(a.name))
        std::fprintf(stderr, "velcore filter: '%s' is not in the effect list; running it as given\n", a.name);
    FilterDocument d;
    if (!open_filter_document("filter", a.in, d)) return 1;
    VEL_IPLImageProcess(0, a.name, a.seed, a.slider[0], a.slider[1], a.slider[2], a.slider[3], a.slider[4],
                        a.slider[5], a.style[0], a.style[1], a.flag[0], a.flag[1], a.flag[2], a.flag[3],
                        a.flag[4], a.flag[5], a.rgb[0], a.rgb[1], a.rgb[2], a.path);
    const bool ok = write_filter_document("filter", a.out, d);
    const std::string error = VEL_GetLastError();
    VEL_DeleteImage();
    if (!ok) return 1;
    std::printf("%s: %s -> %s (%d x %d)%s%s\n", a.name, a.in, a.out, d.w, d.h, error.empty() ? "" : ", ",
                error.c_str());
    return 0;
}
