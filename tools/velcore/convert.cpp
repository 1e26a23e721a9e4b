// velcore convert IN OUT [--dpi N]: reads any picture the engine reads, or an
// OpenRaster document flattened, and writes it by OUT's extension (".jpeg"
// and ".tiff" too). Formats with alpha
// (".png", ".tga", ".tif") keep it; the others get the colours. The file's own
// resolution is kept unless --dpi gives another.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "document.h"
#include "files.h"

namespace {

void define(CLI::App& sub, int& status) {
    struct Args {
        std::string in, out;
        int32_t dpi = 0;
    };
    auto a = std::make_shared<Args>();
    sub.add_option("IN", a->in, "picture to read")->required();
    sub.add_option("OUT", a->out, "picture to write; its extension chooses the format")->required();
    sub.add_option("--dpi", a->dpi, "resolution to store, dots per inch")->check(CLI::Range(1, 100000));
    sub.callback([a, &status] {
        // A document converts as its flattened picture.
        const host::Document doc = host::load_document(a->in);
        host::Picture p;
        p.width = doc.width;
        p.height = doc.height;
        p.rgba = doc.layers.size() == 1 ? doc.layers[0].rgba : host::flatten(doc);
        p.dpi = doc.dpi;
        p.bits = doc.bits;
        if (a->dpi > 0) p.dpi = a->dpi;
        std::vector<std::string> warnings;
        host::write_picture(a->out, p, &warnings);
        for (const std::string& w : warnings)
            std::fprintf(stderr, "velcore convert: warning: %s\n", w.c_str());
        std::printf("%s -> %s: %d x %d, %d dpi\n", a->in.c_str(), a->out.c_str(), p.width, p.height, p.dpi);
        status = 0;
    });
}

const CommandRegistration kConvert{"convert", "convert a picture by the output's extension", define};

}  // namespace
