// velcore: a small host program that drives the engine through its exported
// interface. Arguments are parsed by CLI11: `velcore --help`, `velcore
// COMMAND --help` and `--version`; exit codes are 0 on success, 1 when the
// operation failed and 2 for bad usage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "files.h"
#include "progress.h"

#ifndef VELCORE_VERSION
#define VELCORE_VERSION "0"
#endif

namespace {

// Commands that still read their own arguments: CLI11 gives them --help
// (their usage as the text) and everything after the command's name.
const Command kCommands[] = {
    {"demo", "demo [OUT_DIR]          build a small document and report its state", cmd_demo},
    {"filter", "filter NAME IN OUT [--s1..--s6 N --st1 N --st2 N --f1..--f6 N]  run a named effect",
     cmd_filter},
    {"effects", "effects                 list the effects with the settings they start from", cmd_effects},
    {"sheet", "sheet OUT.png [--in IMAGE] [--patterns DIR]  every effect on a test picture, labelled",
     cmd_sheet},
    {"render", "render OUT.png [--zoom N/D] [--trace F] [--mask F] IMAGE [--opacity P] [--mode M]...",
     cmd_render},
    {"pattern", "pattern FILE OUT.png [--size W H]  render a pattern script tiled over a canvas",
     cmd_pattern},
    {"lua",
     "lua SCRIPT IN OUT [--slider1..--slider6 N --flag1..--flag6 N --style1 N --style2 N --start-dir D]",
     cmd_lua},
    {"resize", "resize IN OUT W H [--filter NAME]   resample with a named filter (default Bicubic)",
     cmd_resize},
    {"crop", "crop IN OUT X0 Y0 X1 Y1           keep a rectangle", cmd_crop},
    {"rotate", "rotate IN OUT left|right          a quarter turn", cmd_rotate},
    {"flip", "flip IN OUT horizontal|vertical   mirror", cmd_flip},
    {"fill", "fill IN OUT X Y R,G,B [--tolerance N] [--mode NAME]   the fill tool at a point", cmd_fill},
    {"gradient", "gradient IN OUT X0 Y0 X1 Y1 R,G,B... [--type Linear|Radial]   merge a gradient",
     cmd_gradient},
    {"text", "text IN OUT X Y TEXT [--rgb R,G,B]   draw anti-aliased text", cmd_text},
    {"capture", "capture OUT             copy the screen into an image file", cmd_capture},
    {"pdf", "pdf IN... -o OUT.pdf [--slideshow]  one page per image", cmd_pdf},
    {"video", "video FRAMES... -o OUT.avi --ms N  record the images as video frames", cmd_video},
    {"scan", "scan OUT                scan one image from the first scanner", cmd_scan},
};

// The first word of a usage line after the command's name is its summary's
// start; the whole line is shown as the command's help.
std::string summary_of(const Command& c) {
    std::string usage = c.usage;
    const std::size_t gap = usage.find("  ", std::string(c.name).size());
    if (gap == std::string::npos) return usage;
    const std::size_t text = usage.find_first_not_of(' ', gap);
    return text == std::string::npos ? usage : usage.substr(text);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"velcore: the command-line host of the velcore painting engine", "velcore"};
    app.set_version_flag("--version", std::string("velcore ") + VELCORE_VERSION);
    // Read before the commands run, which draw their bars while parsing ends.
    bool quiet_flag = false;
    app.add_flag("-q,--quiet", quiet_flag, "no progress bars");
    for (int i = 1; i < argc && argv[i][0] == '-'; ++i)
        if (std::string(argv[i]) == "-q" || std::string(argv[i]) == "--quiet") host::set_quiet(true);
    app.require_subcommand(1, 1);
    app.fallthrough(false);

    int status = 0;
    std::vector<std::string> words;
    for (const Command& c : kCommands) {
        CLI::App* sub = app.add_subcommand(c.name, summary_of(c));
        sub->prefix_command();
        sub->footer(std::string("usage: velcore ") + c.usage);
        sub->callback([&status, &c, sub] {
            std::vector<std::string> rest = sub->remaining();
            std::vector<char*> args;
            args.push_back(const_cast<char*>(c.name));
            for (std::string& word : rest) args.push_back(word.data());
            args.push_back(nullptr);
            status = c.run(static_cast<int>(args.size() - 1), args.data());
        });
    }
    for (const CommandRegistration* r = CommandRegistration::first(); r; r = r->next) {
        CLI::App* sub = app.add_subcommand(r->name, r->summary);
        r->define(*sub, status);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velcore: %s\n", e.what());
        return 2;
    } catch (const OperationError& e) {
        std::fprintf(stderr, "velcore: %s\n", e.what());
        return 1;
    } catch (const host::FileError& e) {
        std::fprintf(stderr, "velcore: %s\n", e.what());
        return 1;
    }
    return status;
}
