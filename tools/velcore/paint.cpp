// velcore paint: one stroke through the engine's stroke pipeline, from a list
// of points or an SVG-like path, with a named tool preset, into a document.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "doc_options.h"
#include "names.h"
#include "stroke.h"
#include "values.h"
#include "velcore.h"

namespace {

// The defaults double as marks for an option that was not given: size 0, opacity -1 and an empty
// mode leave the preset's own values in place, and layer 0 asks for a new layer. Opacity needs a
// negative mark because 0 percent is a value the user may choose.
struct Args {
    DocOptions doc;
    std::string points, tool = "round", color = "0,0,0", mode;
    int32_t size = 0, opacity = -1, layer = 0;
    double pressure = 1.0;
};

void define(CLI::App& sub, int& status) {
    // The options write into these fields during parsing and the callback runs after define has
    // returned, so the captured shared_ptr is what keeps the fields alive until then.
    auto a = std::make_shared<Args>();
    add_doc_options(sub, a->doc);
    sub.add_option("--points", a->points,
                   "\"x,y[,p] x,y[,p] ...\" or a path \"M x y L x y C x1 y1 x2 y2 x y\"")
        ->required();
    sub.add_option("--tool", a->tool, "tool preset: round, oil, chalk, airbrush, pen, wash");
    sub.add_option("--size", a->size, "brush size in pixels (the preset's when not given)")
        ->check(CLI::Range(1, 1000));
    sub.add_option("--opacity", a->opacity, "brush opacity in percent")->check(CLI::Range(0, 100));
    sub.add_option("--color", a->color, "brush colour R,G,B");
    sub.add_option("--pressure", a->pressure, "pen pressure of points that give none, 0..1")
        ->check(CLI::Range(0.0, 1.0));
    sub.add_option("--mode", a->mode, "merge mode the stroke is committed with");
    sub.add_option("--layer", a->layer, "layer to paint on, 1 = background; 0 adds a new layer on top")
        ->check(CLI::Range(0, 63));
    sub.callback([a, &status] {
        const host::ToolPreset* preset = host::find_tool(a->tool);
        if (!preset) throw UsageError(host::unknown_name_message("tool", a->tool, host::tool_names()));
        const auto rgb = host::parse_rgb(a->color);
        if (!rgb) throw UsageError("bad --color '" + a->color + "': R,G,B with each 0 to 255");
        if (!a->mode.empty() && !host::is_merge_mode(a->mode))
            throw UsageError(host::unknown_name_message("merge mode", a->mode, host::merge_mode_names()));
        std::string error;
        const auto points = host::parse_points(a->points, a->pressure, error);
        if (!points) throw UsageError("bad --points: " + error);
        // Tool, colour, mode and points are all checked above, so a mistake in them is reported
        // before the document is opened.
        host::Document doc = open_document(a->doc);
        if (a->layer == 0) {
            if (doc.layers.size() >= 63) throw UsageError("the document already has 63 layers");
            host::DocLayer l;
            l.name = "Stroke";
            // All bytes zero makes the new layer fully transparent, so the stroke lands on top
            // without hiding what lies below.
            l.rgba.assign(static_cast<std::size_t>(doc.width) * doc.height * 4, 0);
            doc.layers.push_back(std::move(l));
            doc.current = static_cast<int32_t>(doc.layers.size()) - 1;
        } else if (a->layer > static_cast<int32_t>(doc.layers.size())) {
            throw UsageError("--layer " + std::to_string(a->layer) + ": the document has " +
                             std::to_string(doc.layers.size()) + " layers");
        } else {
            // The option counts layers from 1, doc.current from 0, so --layer 1 selects index 0.
            doc.current = a->layer - 1;
        }
        host::StrokeStyle style{*preset, rgb->r, rgb->g, rgb->b};
        if (a->size > 0) style.tool.size = a->size;
        if (a->opacity >= 0) style.tool.opacity = a->opacity;
        if (!a->mode.empty()) style.tool.merge_mode = a->mode.c_str();
        // The second argument follows the final brush size, which is why the --size override has
        // to be applied first: a size of 300 gives 308, a size of 100 stays at 256.
        host::load_into_engine(doc, std::max(256, style.tool.size + 8));
        host::StrokePainter painter;
        painter.begin(host::slot_of(static_cast<std::size_t>(doc.current)), style);
        for (const host::PathPoint& p : *points) painter.point(p.x, p.y, p.pressure);
        const int32_t dabs = painter.dabs();
        painter.end();
        // The result is pulled back into doc before the engine's image is deleted; save_document
        // then works on the host's copy.
        host::pull_from_engine(doc);
        VEL_DeleteImage();
        save_document(a->doc, doc, "paint");
        std::printf("%s: %d dabs of '%s' on layer %d\n", a->doc.out.c_str(), dabs, preset->name,
                    doc.current + 1);
        // Reached only when nothing above has thrown, so any UsageError leaves the status as the
        // caller set it.
        status = 0;
    });
}

const CommandRegistration kPaint{"paint", "paint a stroke into a document with a tool preset", define};

}  // namespace
