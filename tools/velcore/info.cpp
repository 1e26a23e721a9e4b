// velcore info FILE: what a picture or document holds.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "document.h"
#include "files.h"

namespace {

void define(CLI::App& sub, int& status) {
    // Shared with the callback, which runs during main's parse, after define has returned.
    auto path = std::make_shared<std::string>();
    sub.add_option("FILE", *path, "picture or OpenRaster document")->required();
    sub.callback([path, &status] {
        const host::Document doc = host::load_document(*path);
        std::printf("%s: %d x %d, %d dpi, %zu layer%s%s\n", path->c_str(), doc.width, doc.height, doc.dpi,
                    doc.layers.size(), doc.layers.size() == 1 ? "" : "s",
                    doc.selection.empty() ? "" : ", a selection");
        // The test comes before the decrement, so the unsigned index does not wrap: three layers
        // give 2, 1, 0 and an empty list gives none. The last element is the top layer and prints
        // first.
        for (std::size_t i = doc.layers.size(); i-- > 0;) {
            const host::DocLayer& l = doc.layers[i];
            // Layers are numbered from 1 for the user, while doc.current counts from 0 and is
            // compared with the plain index.
            std::printf("  %2zu %-20s %-22s %3d%%%s%s%s\n", i + 1, l.name.c_str(), l.mode.c_str(), l.opacity,
                        l.visible ? "" : " hidden", l.alpha_lock ? " alpha-locked" : "",
                        static_cast<int32_t>(i) == doc.current ? " (current)" : "");
        }
        status = 0;
    });
}

const CommandRegistration kInfo{"info", "show a picture's or document's size, layers, modes and resolution",
                                define};

}  // namespace
