// velcore: a small host program that drives the engine through its exported
// interface.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

const Command kCommands[] = {
    {"demo", "demo [OUT_DIR]          build a small document and report its state", cmd_demo},
    {"convert", "convert IN OUT [--dpi N] convert an image file by OUT's extension", cmd_convert},
    {"filter", "filter NAME IN OUT [--s1..--s6 N --st1 N --st2 N --f1..--f6 N]  run a named effect",
     cmd_filter},
    {"effects", "effects                 list the effects with the settings they start from", cmd_effects},
    {"sheet", "sheet OUT.png [--in IMAGE] [--patterns DIR]  every effect on a test picture, labelled",
     cmd_sheet},
    {"render", "render OUT.png [--zoom N/D] [--trace F] [--mask F] IMAGE [--opacity P] [--mode M]...",
     cmd_render},
    {"pattern", "pattern FILE OUT.png [--size W H]  render a pattern script tiled over a canvas", cmd_pattern},
    {"lua", "lua SCRIPT IN OUT [--slider1..--slider6 N --flag1..--flag6 N --style1 N --style2 N --start-dir D]",
     cmd_lua},
    {"resize", "resize IN OUT W H [--filter NAME]   resample with a named filter (default Bicubic)", cmd_resize},
    {"crop", "crop IN OUT X0 Y0 X1 Y1           keep a rectangle", cmd_crop},
    {"rotate", "rotate IN OUT left|right          a quarter turn", cmd_rotate},
    {"flip", "flip IN OUT horizontal|vertical   mirror", cmd_flip},
    {"fill", "fill IN OUT X Y R,G,B [--tolerance N] [--mode NAME]   the fill tool at a point", cmd_fill},
    {"gradient", "gradient IN OUT X0 Y0 X1 Y1 R,G,B... [--type Linear|Radial]   merge a gradient", cmd_gradient},
    {"text", "text IN OUT X Y TEXT [--rgb R,G,B]   draw anti-aliased text", cmd_text},
    {"capture", "capture OUT             copy the screen into an image file", cmd_capture},
    {"pdf", "pdf IN... -o OUT.pdf [--slideshow]  one page per image", cmd_pdf},
    {"video", "video FRAMES... -o OUT.avi --ms N  record the images as video frames", cmd_video},
    {"scan", "scan OUT                scan one image from the first scanner", cmd_scan},
};

void usage() {
    std::fprintf(stderr, "usage: velcore COMMAND [ARGS]\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  velcore %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    for (const Command& c : kCommands)
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "velcore: unknown command '%s'\n", argv[1]);
    usage();
    return 2;
}
