// The command-line host's subcommands. Each lives in its own file and talks to
// the engine only through velcore.h.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

// A command that reads its own arguments (argv[0] is the command's name);
// listed in main.cpp.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

// A command defined with CLI11 options. A file defines one with a static
// CommandRegistration; `define` adds the options to `sub` and sets its
// callback, which stores the exit code in `status` (0 success, 1 failure).
class CommandRegistration {
  public:
    using Define = void (*)(CLI::App& sub, int& status);
    CommandRegistration(const char* name_, const char* summary_, Define define_)
        : name(name_), summary(summary_), define(define_), next(head()) {
        head() = this;
    }
    static const CommandRegistration* first() { return head(); }

    const char* name;
    const char* summary;
    Define define;
    const CommandRegistration* next;

  private:
    static CommandRegistration*& head() {
        static CommandRegistration* list = nullptr;
        return list;
    }
};

// Thrown by a command for bad usage (exit code 2) or a failed operation
// (exit code 1); main prints the message as one line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct OperationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int cmd_demo(int argc, char** argv);
int cmd_filter(int argc, char** argv);
int cmd_effects(int argc, char** argv);
int cmd_sheet(int argc, char** argv);
int cmd_render(int argc, char** argv);
int cmd_pattern(int argc, char** argv);
int cmd_resize(int argc, char** argv);
int cmd_crop(int argc, char** argv);
int cmd_rotate(int argc, char** argv);
int cmd_flip(int argc, char** argv);
int cmd_fill(int argc, char** argv);
int cmd_gradient(int argc, char** argv);
int cmd_text(int argc, char** argv);
int cmd_lua(int argc, char** argv);
int cmd_capture(int argc, char** argv);
int cmd_pdf(int argc, char** argv);
int cmd_video(int argc, char** argv);
int cmd_scan(int argc, char** argv);

// Renders the whole canvas at zoom n/d through the engine's view and writes it
// as a 24-bit PNG; false when the view is empty or the file was not written.
bool write_view_png(const char* path, int32_t canvas_w, int32_t canvas_h, int32_t zoom_n, int32_t zoom_d);

// Every catalogued effect on a test picture (or the picture at `in`, when
// given) in labelled tiles, written to `out`; pattern scripts are looked for
// under `pattern_dir`. False when the picture cannot be read or the file not
// written.
bool write_contact_sheet(const char* out, const char* in, const char* pattern_dir);

// Parts of the demo that live in their own files.
void demo_image_brush();
