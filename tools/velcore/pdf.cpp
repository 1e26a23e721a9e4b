// velcore pdf IN... -o OUT.pdf [--slideshow]: one page per image. The engine
// deletes the page images once the document is written, so it is given
// copies of the inputs, never the inputs themselves.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "devices.h"
#include "velcore.h"

int cmd_pdf(int argc, char** argv) {
    std::vector<const char*> inputs;
    const char* out = nullptr;
    bool slideshow = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--slideshow") == 0)
            slideshow = true;
        else
            inputs.push_back(argv[i]);
    }
    if (!out || inputs.empty()) {
        std::fprintf(stderr, "usage: velcore pdf IN... -o OUT.pdf [--slideshow]\n");
        return 2;
    }
    const std::string dir = temporary_folder();
    if (dir.empty()) {
        std::fprintf(stderr, "velcore pdf: no temporary folder\n");
        return 1;
    }
    VEL_I2PDF_Reset();
    int status = 0;
    for (size_t i = 0; i < inputs.size() && status == 0; ++i) {
        // Copies are named by position, so inputs with the same file name in different folders
        // cannot collide: a/x.png and b/x.png become 0.png and 1.png. The extension is kept from
        // the input.
        const std::filesystem::path copy =
            std::filesystem::path(dir) /
            (std::to_string(i) + std::filesystem::path(inputs[i]).extension().string());
        std::error_code ec;
        std::filesystem::copy_file(inputs[i], copy, ec);
        // The error_code form of copy_file reports failure without throwing, and the || keeps a
        // copy that failed from being handed to the engine. The first failure ends the loop
        // through status.
        if (ec || !VEL_I2PDF_AddImage(copy.string().c_str())) {
            std::fprintf(stderr, "velcore pdf: cannot add '%s'\n", inputs[i]);
            status = 1;
        }
    }
    if (status == 0 && !(slideshow ? VEL_I2PDF_MakePDFSlideshow(out) : VEL_I2PDF_MakePDF(out))) {
        std::fprintf(stderr, "velcore pdf: cannot write '%s'\n", out);
        status = 1;
    }
    VEL_I2PDF_Reset();
    std::error_code ec;
    // The folder goes away after a failure as well. An error in removing it is ignored, because
    // the outcome of the command is already settled in status.
    std::filesystem::remove_all(dir, ec);
    if (status == 0) std::printf("%zu pages -> %s\n", inputs.size(), out);
    return status;
}
