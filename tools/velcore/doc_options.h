// The document options the painting commands share: --doc IN (an OpenRaster
// document or a picture) or --new WxH (a white canvas), and -o OUT (a
// document or a flattened picture by its extension).
#pragma once

#include <string>

#include "document.h"

namespace CLI {
class App;
}

struct DocOptions {
    std::string in;
    std::string size;
    std::string out;
};

// Adds --doc, --new and -o to `sub`; -o is required when `needs_out`.
void add_doc_options(CLI::App& sub, DocOptions& o, bool needs_out = true);
// The document the options name; throws UsageError or host::FileError.
host::Document open_document(const DocOptions& o);
// Saves to -o, printing any warnings; throws host::FileError.
void save_document(const DocOptions& o, const host::Document& doc, const char* command);
