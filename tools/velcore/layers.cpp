// velcore layers list|add|delete|move: the layers of a document.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "doc_options.h"
#include "names.h"

namespace {

// One set of fields serves all four subcommands. They can share it because exactly one subcommand
// is accepted per run; index is the layer to delete or the one to move.
struct Args {
    DocOptions doc;
    std::string name = "Layer", mode = "Normal";
    int32_t opacity = 100, index = 0, to = 0;
    bool hidden = false, alpha_lock = false;
};

// Turns the user's number, counted from 1, into a vector index. With three layers, 3 gives 2,
// while 0 and 4 throw a usage error that starts with the word in what. Callers can use the result
// on doc.layers without another range check.
int32_t checked_index(const host::Document& doc, int32_t index, const char* what) {
    if (index < 1 || index > static_cast<int32_t>(doc.layers.size()))
        throw UsageError(std::string(what) + " " + std::to_string(index) + ": the document has layers 1 to " +
                         std::to_string(doc.layers.size()));
    return index - 1;
}

void define(CLI::App& sub, int& status) {
    auto a = std::make_shared<Args>();
    sub.require_subcommand(1, 1);
    CLI::App* list = sub.add_subcommand("list", "list the layers, top first");
    list->add_option("DOC", a->doc.in, "document or picture")->required();
    list->callback([a, &status] {
        const host::Document doc = host::load_document(a->doc.in);
        // Counts down from the last element, the top of the stack. Fields are separated by tabs,
        // so a name with spaces stays one field.
        for (std::size_t i = doc.layers.size(); i-- > 0;)
            std::printf("%zu\t%s\t%s\t%d\t%s\n", i + 1, doc.layers[i].name.c_str(),
                        doc.layers[i].mode.c_str(), doc.layers[i].opacity,
                        doc.layers[i].visible ? "visible" : "hidden");
        status = 0;
    });
    CLI::App* add = sub.add_subcommand("add", "add an empty layer on top");
    add->add_option("DOC", a->doc.in, "document or picture")->required();
    add->add_option("-o,--out", a->doc.out, "document to write")->required();
    add->add_option("--name", a->name, "layer name");
    add->add_option("--mode", a->mode, "merge mode");
    add->add_option("--opacity", a->opacity, "opacity in percent")->check(CLI::Range(0, 100));
    add->add_flag("--hidden", a->hidden, "add it hidden");
    add->add_flag("--alpha-lock", a->alpha_lock, "lock its alpha");
    add->callback([a, &status] {
        // The mode is checked before the document is loaded, so a misspelt one is reported without
        // reading the file.
        if (!host::is_merge_mode(a->mode))
            throw UsageError(host::unknown_name_message("merge mode", a->mode, host::merge_mode_names()));
        host::Document doc = host::load_document(a->doc.in);
        // A document with 62 layers can still take one more; one with 63 is refused before
        // anything is changed.
        if (doc.layers.size() >= 63) throw UsageError("the document already has 63 layers");
        host::DocLayer l;
        l.name = a->name;
        l.mode = a->mode;
        l.opacity = a->opacity;
        l.visible = !a->hidden;
        l.alpha_lock = a->alpha_lock;
        // Zero in all four bytes makes every pixel fully transparent. The cast comes first so that
        // the whole product is worked out in size_t rather than in 32 bits.
        l.rgba.assign(static_cast<std::size_t>(doc.width) * doc.height * 4, 0);
        doc.layers.push_back(std::move(l));
        // The new layer is the last element, so it is on top and becomes the current one.
        doc.current = static_cast<int32_t>(doc.layers.size()) - 1;
        save_document(a->doc, doc, "layers");
        std::printf("%s: layer %zu '%s' added\n", a->doc.out.c_str(), doc.layers.size(), a->name.c_str());
        status = 0;
    });
    CLI::App* del = sub.add_subcommand("delete", "delete a layer");
    del->add_option("DOC", a->doc.in, "document")->required();
    del->add_option("INDEX", a->index, "layer number, 1 = background")->required();
    del->add_option("-o,--out", a->doc.out, "document to write")->required();
    del->callback([a, &status] {
        host::Document doc = host::load_document(a->doc.in);
        // The number is checked first, so for a document of one layer INDEX 2 is reported as out
        // of range and INDEX 1 reaches the refusal below.
        const int32_t i = checked_index(doc, a->index, "layer");
        if (doc.layers.size() == 1) throw UsageError("a document keeps at least one layer");
        doc.layers.erase(doc.layers.begin() + i);
        // Keeps the current index inside the shortened list: with three layers and the top one
        // current, index 2 becomes 1 after a deletion.
        doc.current = std::min<int32_t>(doc.current, static_cast<int32_t>(doc.layers.size()) - 1);
        save_document(a->doc, doc, "layers");
        std::printf("%s: layer %d deleted\n", a->doc.out.c_str(), a->index);
        status = 0;
    });
    CLI::App* move = sub.add_subcommand("move", "move a layer to another place in the stack");
    move->add_option("DOC", a->doc.in, "document")->required();
    move->add_option("FROM", a->index, "layer number")->required();
    move->add_option("TO", a->to, "its new number")->required();
    move->add_option("-o,--out", a->doc.out, "document to write")->required();
    move->callback([a, &status] {
        host::Document doc = host::load_document(a->doc.in);
        const int32_t from = checked_index(doc, a->index, "layer"), to = checked_index(doc, a->to, "place");
        // The layer is taken out before it is put back, so TO is its place in the finished stack.
        // Moving 1 to 3 in A, B, C, D leaves B, C, D after the erase and B, C, A, D after the
        // insert. Moving to the last place inserts at the end of the shortened vector, which is
        // valid.
        host::DocLayer l = std::move(doc.layers[static_cast<std::size_t>(from)]);
        doc.layers.erase(doc.layers.begin() + from);
        doc.layers.insert(doc.layers.begin() + to, std::move(l));
        // The moved layer becomes the current one, whichever was current before.
        doc.current = to;
        save_document(a->doc, doc, "layers");
        std::printf("%s: layer %d moved to %d\n", a->doc.out.c_str(), a->index, a->to);
        status = 0;
    });
}

const CommandRegistration kLayers{"layers", "list, add, delete or reorder the layers of a document", define};

}  // namespace
