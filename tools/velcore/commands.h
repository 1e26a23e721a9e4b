// The command-line host's subcommands. Each lives in its own file and talks to
// the engine only through velcore.h.
#pragma once

struct Command {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

int cmd_demo(int argc, char** argv);

// Parts of the demo that live in their own files.
void demo_image_brush();
