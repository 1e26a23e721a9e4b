/*
 * Turns the shared document options into an open document and writes the result back. A command
 * registers the options first, lets CLI11 fill the DocOptions, then opens and finally saves.
 */
#include "doc_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "values.h"

// CLI11 keeps references to the strings in `o`, so it must outlive the parsing.
void add_doc_options(CLI::App& sub, DocOptions& o, bool needs_out) {
    sub.add_option("--doc", o.in, "document (.ora) or picture to start from");
    sub.add_option("--new", o.size, "start from a white canvas of this size, WxH");
    CLI::Option* out = sub.add_option("-o,--out", o.out, "document (.ora) or picture to write");
    if (needs_out) out->required();
}

host::Document open_document(const DocOptions& o) {
    if (!o.in.empty() && !o.size.empty()) throw UsageError("give --doc or --new, not both");
    if (!o.in.empty()) return host::load_document(o.in);
    // With neither option given the canvas is 640x480; a size that does not parse is an error and
    // never falls back to that.
    const auto size = host::parse_size(o.size.empty() ? "640x480" : o.size);
    if (!size) throw UsageError("bad --new '" + o.size + "': WxH with sides 1 to 10000");
    return host::blank_document(size->first, size->second);
}

void save_document(const DocOptions& o, const host::Document& doc, const char* command) {
    std::vector<std::string> warnings;
    // A failed save throws, so warnings are printed just for a document that was written.
    host::save_document(o.out, doc, &warnings);
    for (const std::string& w : warnings)
        std::fprintf(stderr, "velcore %s: warning: %s\n", command, w.c_str());
}
