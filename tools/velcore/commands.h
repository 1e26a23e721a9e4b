// The command-line host's subcommands. Each lives in its own file and talks to
// the engine only through velcore.h.
#pragma once

#include <cstdint>

struct Command {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

int cmd_demo(int argc, char** argv);
int cmd_convert(int argc, char** argv);
int cmd_filter(int argc, char** argv);
int cmd_effects(int argc, char** argv);
int cmd_render(int argc, char** argv);
int cmd_lua(int argc, char** argv);

// Renders the whole canvas at zoom n/d through the engine's view and writes it
// as a 24-bit PNG; false when the view is empty or the file was not written.
bool write_view_png(const char* path, int32_t canvas_w, int32_t canvas_h, int32_t zoom_n, int32_t zoom_d);

// Parts of the demo that live in their own files.
void demo_image_brush();
