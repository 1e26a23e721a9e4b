// velcore effects: the effects this host offers and the settings it starts
// them with (the same as `velcore filter` and the contact sheet use).
#include <cstdio>

#include "commands.h"
#include "effect_catalog.h"

int cmd_effects(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: velcore effects\n");
        return 2;
    }
    int count = 0;
    for (CatalogFamily family : effect_catalog())
        for (const EffectDefaults& e : family()) {
            std::printf("%-34s --s1 %d --s2 %d --s3 %d --s4 %d --s5 %d --s6 %d", e.name, e.s[0], e.s[1],
                        e.s[2], e.s[3], e.s[4], e.s[5]);
            if (e.st1 || e.st2) std::printf(" --st1 %d --st2 %d", e.st1, e.st2);
            for (int k = 0; k < 6; ++k)
                if (e.f[k]) std::printf(" --f%d %d", k + 1, e.f[k]);
            if (e.path[0]) std::printf(" --path %s", e.path);
            std::printf("\n");
            ++count;
        }
    std::printf("%d effects\n", count);
    return 0;
}
