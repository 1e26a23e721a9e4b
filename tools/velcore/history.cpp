// velcore history: paints strokes, then walks the undo history as asked
// (u = undo, r = redo), showing the steps and the memory they hold after
// every move, and saves the document as it ends up.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "doc_options.h"
#include "stroke.h"
#include "values.h"
#include "velcore.h"

namespace {

// Reads the counts at the moment of the call, so it has to follow the move it reports. The label
// is padded to 12 columns to line the rows up.
void show(const char* what) {
    std::printf("%-12s undo steps %d, redo steps %d, history %d MB\n", what, VEL_GetUndoCount(),
                VEL_GetRedoCount(), VEL_GetCurrentUndoMemory());
}

void define(CLI::App& sub, int& status) {
    struct Args {
        DocOptions doc;
        std::vector<std::string> strokes;
        std::string moves, tool = "round", color = "0,0,0";
        int32_t levels = 50, megabytes = 256;
    };
    // The options write into these fields while main parses, and the callback runs after define
    // has returned. Capturing the shared pointer by value keeps the fields alive until then;
    // status is a reference to main's own variable.
    auto a = std::make_shared<Args>();
    add_doc_options(sub, a->doc);
    sub.add_option("--stroke", a->strokes, "a stroke's points (as for paint); give several")->required();
    sub.add_option("--moves", a->moves, "undo and redo afterwards, e.g. uur");
    sub.add_option("--tool", a->tool, "tool preset");
    sub.add_option("--color", a->color, "brush colour R,G,B");
    sub.add_option("--levels", a->levels, "undo steps kept")->check(CLI::Range(1, 500));
    sub.add_option("--megabytes", a->megabytes, "memory the history may hold")->check(CLI::Range(1, 4096));
    sub.callback([a, &status] {
        // Everything typed is checked before the document is opened, so a bad tool, colour, move
        // or stroke ends the command before anything is painted or saved.
        const host::ToolPreset* preset = host::find_tool(a->tool);
        if (!preset) throw UsageError("unknown tool '" + a->tool + "'");
        const auto rgb = host::parse_rgb(a->color);
        if (!rgb) throw UsageError("bad --color '" + a->color + "': R,G,B with each 0 to 255");
        for (char m : a->moves)
            if (m != 'u' && m != 'r') throw UsageError("bad --moves '" + a->moves + "': only u and r");
        std::vector<std::vector<host::PathPoint>> strokes;
        for (const std::string& s : a->strokes) {
            std::string error;
            const auto points = host::parse_points(s, 1.0, error);
            if (!points) throw UsageError("bad --stroke: " + error);
            strokes.push_back(*points);
        }
        host::Document doc = open_document(a->doc);
        // The limits are set ahead of the first stroke, so that they are in place while the
        // history builds up.
        VEL_SetUndoLevels(a->levels);
        VEL_SetUndoMB(a->megabytes);
        host::load_into_engine(doc);
        host::StrokePainter painter;
        const host::StrokeStyle style{*preset, rgb->r, rgb->g, rgb->b};
        for (const auto& points : strokes) {
            // Each --stroke gets its own begin and end, and the history is shown after the end.
            // doc.current is an index into the layers, which slot_of turns into the engine's slot.
            painter.begin(host::slot_of(static_cast<std::size_t>(doc.current)), style);
            for (const host::PathPoint& p : points) painter.point(p.x, p.y, p.pressure);
            painter.end();
            show("stroke");
        }
        // "uur" calls undo twice and redo once and prints three lines; an empty string leaves the
        // strokes as painted.
        for (char m : a->moves) {
            if (m == 'u') {
                VEL_Undo();
                show("undo");
            } else {
                VEL_Redo();
                show("redo");
            }
        }
        // The result has to be copied back into doc before the engine's image is deleted, since
        // saving works from doc.
        host::pull_from_engine(doc);
        VEL_DeleteImage();
        save_document(a->doc, doc, "history");
        status = 0;
    });
}

const CommandRegistration kHistory{"history", "paint strokes, undo and redo them, and show the history",
                                   define};

}  // namespace
